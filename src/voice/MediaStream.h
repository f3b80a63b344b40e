// SPDX-License-Identifier: MIT
// The byte layouts of the media connections (voice and video relays): the handshake a client
// opens its connection with, the length-prefixed packet that carries every payload in both
// directions, and the reader that cuts a byte stream back into payloads. Used alike by the
// client, tarnixd's relays and the test bots.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tarnix {

inline constexpr std::size_t kMediaHeaderBytes = 7;
// Seven decimal digits.
inline constexpr std::size_t kMaxMediaPayload = 9'999'999;
// The largest voice payload: a count byte, then 255 frames of 255 bytes with a length byte each.
inline constexpr std::size_t kMaxVoicePayload = 1 + 255 * (1 + 255);
// A handshake that has not ended by this many bytes is not one.
inline constexpr std::size_t kMaxMediaHandshakeBytes = 256;
inline constexpr std::size_t kMediaAccessCodeBytes = 7;

// The code that opens every handshake; client and relays must agree on it. It is a setting
// on both ends (docs/PROTOCOL.md); this is its default.
std::string DefaultMediaAccessCode();
// Seven printable ASCII characters.
bool ValidMediaAccessCode(std::string_view code);

struct MediaHandshake {
    std::string room;
    std::string userId;
    std::string nickname;
    friend bool operator==(const MediaHandshake&, const MediaHandshake&) = default;
};

// 9A, the access code, the room, 9C, the user ID, 9C, the nickname, 9C.
std::string EncodeMediaHandshake(std::string_view accessCode, const MediaHandshake& handshake);

struct MediaHandshakeParse {
    enum class Status { Incomplete, Bad, Complete };
    Status status = Status::Incomplete;
    MediaHandshake handshake;  // when Complete
    std::size_t used = 0;      // bytes it took (when Complete); the rest is the stream
};
// Reads a handshake from the start of the bytes received so far. Bad as soon as the bytes
// cannot begin a handshake with this code, or kMaxMediaHandshakeBytes pass without its end.
MediaHandshakeParse ParseMediaHandshake(std::string_view bytes, std::string_view accessCode);

// The payload behind its seven-digit length. Empty for an empty payload or one longer than
// kMaxMediaPayload: neither can be sent.
std::string MediaPacket(std::string_view payload);
// The same, appended to out; false (and out unchanged) when it cannot be sent.
bool AppendMediaPacket(std::string& out, std::string_view payload);

// Cuts the bytes of one media connection back into payloads, whatever the reads. A header
// that is not seven digits, is zero, or announces more than maxPayload is bad: what the
// reader holds and the rest of that read are dropped, and the next read starts a new header.
class MediaStreamReader {
public:
    explicit MediaStreamReader(std::size_t maxPayload = kMaxMediaPayload);

    struct FeedResult {
        std::size_t payloads = 0;  // delivered from this read
        bool badHeader = false;
        bool stopped = false;  // deliver asked to stop
    };
    // deliver sees each whole payload in order (valid only during the call) and returns
    // false to stop: the rest of the read is dropped and the reader starts over.
    using Deliver = std::function<bool(std::string_view payload)>;
    FeedResult Feed(std::string_view read, const Deliver& deliver);

    void Reset();
    // Between packets: nothing held.
    bool Idle() const { return expected_ == 0 && partial_.empty(); }
    // Bytes that complete the header or payload being read; a stream that mixes packets with
    // other messages feeds no more than this, so the reader never takes what follows.
    std::size_t Wanted() const {
        return expected_ == 0 ? kMediaHeaderBytes - partial_.size() : expected_ - partial_.size();
    }
    std::size_t MaxPayload() const { return maxPayload_; }

private:
    std::size_t maxPayload_;
    std::size_t expected_ = 0;  // 0: reading a header
    std::string partial_;
};

}  // namespace tarnix
