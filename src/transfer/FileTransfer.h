// SPDX-License-Identifier: MIT
// Both ends of a direct file transfer as pure state: the sender's job hands out 32768-byte
// chunks, one per acknowledgement; the receiver collects the header, then the data, and
// says what to answer. The socket components feed bytes in and write out what comes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "transfer/TransferFrames.h"

namespace tarnix {

inline constexpr std::size_t TransferChunkSize = 32768;
// The receiver acknowledges once more than this many bytes arrived since the last POK.
inline constexpr std::uint64_t TransferAckThreshold = 32767;
// Largest file the receiver accepts: the whole file is held in memory.
inline constexpr std::uint64_t DefaultMaxTransferSize = 4ull * 1024 * 1024 * 1024;

// Progress in whole percent, rounded; a zero-byte file counts as done.
int TransferPercent(std::uint64_t done, std::uint64_t total);

class TransferSendJob {
public:
    // data is the whole file; fileName its path or name (only the base name is sent).
    TransferSendJob(std::string data, std::string_view fileName, std::string from = {});

    // Written on connect: the Begin frame, then (after the pause) From and File.
    static std::string Greeting() { return BuildBeginFrame(); }
    std::string Header() const;

    struct Step {
        std::string toSend;      // chunks to write, in order
        std::size_t chunks = 0;  // how many chunks toSend holds
        bool finished = false;   // EndOK came: close the connection, raise "sent"
        bool failed = false;     // the receiver is not speaking this protocol
    };
    // Bytes read from the receiver. A read that contains "<HTML>" (any case) is a proxy
    // or web page answering in place of a client and is ignored whole.
    Step Feed(std::string_view bytes);

    std::uint64_t Position() const { return position_; }
    std::uint64_t Total() const { return data_.size(); }
    bool Finished() const { return finished_; }

private:
    std::string data_;
    std::string fileName_;
    std::string from_;
    std::uint64_t position_ = 0;
    bool finished_ = false;
    TransferFrameReader reader_;
};

class TransferReceiver {
public:
    enum class Mode { Header, Data, Done, Failed };

    // expectedName: the file name of the accepted offer; a File frame naming another file
    // fails the transfer. Unset: any name is taken.
    explicit TransferReceiver(std::uint64_t maxSize = DefaultMaxTransferSize,
                              std::optional<std::string> expectedName = std::nullopt)
        : maxSize_(maxSize), expectedName_(std::move(expectedName)) {}

    struct Step {
        std::string reply;        // frames to write back (SRReady, POK, EndOK)
        bool progressed = false;  // data arrived: report Received() of Total()
        bool complete = false;    // the whole file is in Data()
        bool failed = false;      // bad header, another file or a size over the limit: drop it
    };
    // Bytes read from the sender. Data past the announced size is not taken.
    Step Feed(std::string_view bytes);

    Mode CurrentMode() const { return mode_; }
    const std::string& SenderName() const { return senderName_; }
    const std::string& FileName() const { return fileName_; }
    std::uint64_t Total() const { return total_; }
    std::uint64_t Received() const { return data_.size(); }
    const std::string& Data() const { return data_; }
    std::string TakeData() { return std::move(data_); }

private:
    void TakeBytes(std::string_view bytes, Step& step);

    std::uint64_t maxSize_;
    std::optional<std::string> expectedName_;
    Mode mode_ = Mode::Header;
    std::string senderName_;
    std::string fileName_;
    std::uint64_t total_ = 0;
    std::uint64_t sinceAck_ = 0;
    std::string data_;
    TransferFrameReader reader_;
};

}  // namespace tarnix
