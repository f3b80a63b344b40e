// SPDX-License-Identifier: MIT
// Frames of the direct file transfer between two clients: 0xAE, the frame name, then
// 0xA9 before each field. Builders and a total stream reader; the sockets live elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

inline constexpr char TransferFrameStart = '\xAE';
inline constexpr char TransferFieldSeparator = '\xA9';
inline constexpr int MaxTransferFields = 101;

enum class TransferFrameKind { Other, Begin, From, File, SRReady, POK, EndOK };

struct TransferFrame {
    std::string name;
    std::vector<std::string> fields;  // field 1 first, at most 101

    TransferFrameKind Kind() const;
    // 1-based; a field the frame did not carry reads as the empty string.
    const std::string& Field(int n) const;
};

// 0xAE name, then 0xA9 and the field for each field. The two mark bytes cannot travel
// inside a name or field, so they are written as "_" there.
std::string BuildTransferFrame(std::string_view name,
                               std::initializer_list<std::string_view> fields);

std::string BuildBeginFrame();                      // AE "Begin" A9 A9
std::string BuildFromFrame(std::string_view from);  // AE "From" A9 from A9
// AE "File" A9 name A9 size A9. Only the base name of fileName goes out: the peer has
// no business with the sender's folders.
std::string BuildFileFrame(std::string_view fileName, std::uint64_t size);
std::string BuildSRReadyFrame();  // AE "SRReady" A9 A9
std::string BuildPOKFrame();      // AE "POK" A9 A9
std::string BuildEndOKFrame();    // AE "EndOK" A9 A9

// The size field of a File frame: 1 to 18 decimal digits, nothing else.
std::optional<std::uint64_t> ParseTransferSize(std::string_view text);

// Cuts the byte stream of one connection into frames. A frame of a known kind ends with
// its last separator, any frame ends where the next 0xAE begins; a frame cut by the end of
// a read is kept until the rest arrives. Bytes outside frames are skipped.
class TransferFrameReader {
public:
    enum class Status {
        Frame,     // one frame taken out
        NeedMore,  // no complete frame buffered
        TooLong,   // a frame grew past the limit: the peer is not speaking this protocol
    };

    explicit TransferFrameReader(std::size_t maxFrame = 64 * 1024) : maxFrame_(maxFrame) {}

    void Feed(std::string_view bytes);
    Status Next(TransferFrame& frame);
    // The bytes after the last frame taken, for a reader that switches to raw data.
    std::string TakeRest();
    void Reset();

private:
    void Compact();

    std::size_t maxFrame_;
    std::string buffer_;
    std::size_t pos_ = 0;
};

}  // namespace tarnix
