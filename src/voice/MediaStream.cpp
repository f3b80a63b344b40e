// SPDX-License-Identifier: MIT
#include "voice/MediaStream.h"

#include <algorithm>

namespace tarnix {

namespace {

constexpr char kStart = '\x9A';
constexpr char kSeparator = '\x9C';

// An empty view also counts as all digits, but Feed only calls this on a full seven-byte header.
bool AllDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string DefaultMediaAccessCode() { return "TNX-MDA"; }

// Only length and byte range are checked: exactly kMediaAccessCodeBytes bytes, each from 0x20 to
// 0x7E, so a six-character code or one holding a control byte is refused.
bool ValidMediaAccessCode(std::string_view code) {
    return code.size() == kMediaAccessCodeBytes &&
           std::all_of(code.begin(), code.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// Fields are written as given; ParseMediaHandshake ends a field at every separator byte, so none
// of the three fields may contain it.
std::string EncodeMediaHandshake(std::string_view accessCode, const MediaHandshake& handshake) {
    std::string out;
    // The start byte, the code, the three fields and their three separators.
    out.reserve(1 + accessCode.size() + handshake.room.size() + handshake.userId.size() +
                handshake.nickname.size() + 3);
    out += kStart;
    out += accessCode;
    out += handshake.room;
    out += kSeparator;
    out += handshake.userId;
    out += kSeparator;
    out += handshake.nickname;
    out += kSeparator;
    return out;
}

MediaHandshakeParse ParseMediaHandshake(std::string_view bytes, std::string_view accessCode) {
    using Status = MediaHandshakeParse::Status;
    MediaHandshakeParse out;
    // The start byte plus the code: with a seven-byte code, the room begins at bytes[8].
    const std::size_t head = 1 + accessCode.size();
    // Each byte is judged as soon as it is here, so a stranger is turned away early.
    const std::size_t known = std::min(bytes.size(), head);
    if (known > 0 && bytes[0] != kStart) out.status = Status::Bad;
    if (known > 1 && bytes.substr(1, known - 1) != accessCode.substr(0, known - 1))
        out.status = Status::Bad;
    if (out.status == Status::Bad) return out;

    std::size_t fieldStart = head;
    std::string* fields[] = {&out.handshake.room, &out.handshake.userId, &out.handshake.nickname};
    std::size_t field = 0;
    // The scan stops at kMaxMediaHandshakeBytes, so a third separator past byte 255 is never
    // found.
    const std::size_t limit = std::min(bytes.size(), kMaxMediaHandshakeBytes);
    for (std::size_t i = head; i < limit; ++i) {
        if (bytes[i] != kSeparator) continue;
        fields[field]->assign(bytes.substr(fieldStart, i - fieldStart));
        fieldStart = i + 1;
        // With head 8, room "r", user "u" and nickname "n", the separators sit at 9, 11 and 13, so
        // used is 14 and the stream starts at bytes[14].
        if (++field == 3) {
            out.status = Status::Complete;
            out.used = i + 1;
            return out;
        }
    }
    // Fields filled before the end was seen are cleared; with 256 bytes or more it is Bad, and
    // with fewer it waits for more bytes.
    out.handshake = {};
    out.status = bytes.size() >= kMaxMediaHandshakeBytes ? Status::Bad : Status::Incomplete;
    return out;
}

bool AppendMediaPacket(std::string& out, std::string_view payload) {
    // Out keeps its content on refusal; a size of 9,999,999 still fits the seven digits.
    if (payload.empty() || payload.size() > kMaxMediaPayload) return false;
    const std::string digits = std::to_string(payload.size());
    out.reserve(out.size() + kMediaHeaderBytes + payload.size());
    // Left-pads the length: a 300-byte payload gets the header 0000300.
    out.append(kMediaHeaderBytes - digits.size(), '0');
    out += digits;
    out += payload;
    return true;
}

std::string MediaPacket(std::string_view payload) {
    std::string out;
    // The bool is dropped, so an unsendable payload gives an empty string.
    AppendMediaPacket(out, payload);
    return out;
}

MediaStreamReader::MediaStreamReader(std::size_t maxPayload)
    : maxPayload_(std::clamp<std::size_t>(maxPayload, 1, kMaxMediaPayload)) {}

void MediaStreamReader::Reset() {
    expected_ = 0;
    partial_.clear();
}

MediaStreamReader::FeedResult MediaStreamReader::Feed(std::string_view read,
                                                      const Deliver& deliver) {
    FeedResult result;
    while (!read.empty()) {
        if (expected_ == 0) {
            // Takes only what finishes the header: with three header bytes held and a 10-byte
            // read, four are taken.
            const std::size_t take = std::min(kMediaHeaderBytes - partial_.size(), read.size());
            partial_.append(read.substr(0, take));
            read.remove_prefix(take);
            if (partial_.size() < kMediaHeaderBytes) break;
            std::size_t length = 0;
            // A non-digit header leaves length at 0, so it is rejected like "0000000".
            if (AllDigits(partial_)) length = std::stoul(partial_);
            partial_.clear();
            // Partial_ is already cleared and expected_ is still 0, so the unread rest of this
            // read is dropped and the next read starts a new header.
            if (length == 0 || length > maxPayload_) {
                result.badHeader = true;
                return result;
            }
            expected_ = length;
            continue;
        }
        std::string_view payload;
        // The zero-copy path is taken only when nothing of this payload is held yet.
        if (partial_.empty() && read.size() >= expected_) {
            // The whole payload is in this read: no copy.
            payload = read.substr(0, expected_);
            read.remove_prefix(expected_);
        } else {
            // With expected_ 500, 200 bytes held and a 400-byte read, 300 are taken and the last
            // 100 go on to the next header.
            const std::size_t take = std::min(expected_ - partial_.size(), read.size());
            partial_.append(read.substr(0, take));
            read.remove_prefix(take);
            if (partial_.size() < expected_) break;
            payload = partial_;
        }
        expected_ = 0;
        ++result.payloads;
        const bool goOn = deliver(payload);
        // Cleared only after deliver, because the payload may be a view into partial_.
        partial_.clear();
        if (!goOn) {
            result.stopped = true;
            Reset();
            return result;
        }
    }
    return result;
}

}  // namespace tarnix
