// SPDX-License-Identifier: MIT
#include "video/VideoControl.h"

#include <algorithm>
#include <array>

namespace tarnix {

namespace {

// Every control message opens with this byte, followed by the access code.
constexpr char kStart = '\x9A';
// Ends each field, including the last one; the fields have no length prefix.
constexpr char kSeparator = '\x9C';

// Incomplete means more bytes may still make a message; Bad means they never can.
enum class Cut { Incomplete, Bad, Complete };

// Splits a control message into its fields (each ended by 9C) after the opening 9A and code.
// Bytes are judged as they come, so a stranger is turned away at its first wrong byte.
template <std::size_t N>
Cut CutFields(std::string_view bytes, std::string_view accessCode,
              std::array<std::string_view, N>& fields, std::size_t& used) {
    // Checks only the part of the header that has arrived so far. With code "ab", the bytes 9A 'a'
    // pass and give Incomplete, but 9A 'x' is Bad at once.
    const std::size_t head = 1 + accessCode.size();
    const std::size_t known = std::min(bytes.size(), head);
    if (known > 0 && bytes[0] != kStart) return Cut::Bad;
    if (known > 1 && bytes.substr(1, known - 1) != accessCode.substr(0, known - 1)) return Cut::Bad;
    std::size_t fieldStart = head;
    std::size_t field = 0;
    // Separators beyond kMaxVideoControlBytes are never looked at, so a message must end within
    // that many bytes.
    const std::size_t limit = std::min(bytes.size(), kMaxVideoControlBytes);
    // The scan starts after the code, so a 9C inside the code is not taken as a separator.
    for (std::size_t i = head; i < limit; ++i) {
        if (bytes[i] != kSeparator) continue;
        // The fields are views into bytes and are valid only while the caller's buffer lives.
        fields[field] = bytes.substr(fieldStart, i - fieldStart);
        fieldStart = i + 1;
        if (++field == N) {
            used = i + 1;
            return Cut::Complete;
        }
    }
    // Without all N separators, the bytes are Bad once the cap is reached, and Incomplete
    // otherwise.
    return bytes.size() >= kMaxVideoControlBytes ? Cut::Bad : Cut::Incomplete;
}

}  // namespace

std::string EncodeVideoHandshake(std::string_view accessCode, const MediaHandshake& handshake) {
    std::string out;
    out += kStart;
    out += accessCode;
    // The two "0" fields keep the handshake's user ID, nickname and room in the third to fifth
    // places.
    for (std::string_view field :
         {std::string_view("0"), std::string_view("0"), std::string_view(handshake.userId),
          std::string_view(handshake.nickname), std::string_view(handshake.room)}) {
        out += field;
        out += kSeparator;
    }
    return out;
}

MediaHandshakeParse ParseVideoHandshake(std::string_view bytes, std::string_view accessCode) {
    MediaHandshakeParse out;
    std::array<std::string_view, 5> fields;
    switch (CutFields(bytes, accessCode, fields, out.used)) {
        case Cut::Incomplete:
            out.status = MediaHandshakeParse::Status::Incomplete;
            break;
        case Cut::Bad:
            out.status = MediaHandshakeParse::Status::Bad;
            break;
        case Cut::Complete:
            // The first two fields stand where a subscription has its name and flag; their
            // content carries nothing.
            out.status = MediaHandshakeParse::Status::Complete;
            out.handshake = {.room = std::string(fields[4]),
                             .userId = std::string(fields[2]),
                             .nickname = std::string(fields[3])};
            break;
    }
    // Guarantees that used is 0 whenever the status is not Complete.
    if (out.status != MediaHandshakeParse::Status::Complete) out.used = 0;
    return out;
}

// The publisher must not contain 9C, because a reader ends the name field at the first one.
std::string EncodeVideoSubscription(std::string_view accessCode, const VideoSubscription& s) {
    std::string out;
    out += kStart;
    out += accessCode;
    out += s.publisher;
    out += kSeparator;
    out += s.on ? '1' : '0';
    out += kSeparator;
    return out;
}

VideoSubscriptionParse ParseVideoSubscription(std::string_view bytes, std::string_view accessCode) {
    using Status = VideoSubscriptionParse::Status;
    VideoSubscriptionParse out;
    std::array<std::string_view, 2> fields;
    switch (CutFields(bytes, accessCode, fields, out.used)) {
        case Cut::Incomplete:
            // The status is left at its default of Incomplete, with used 0, so the caller waits
            // for more bytes.
            return out;
        case Cut::Bad:
            out.status = Status::Bad;
            out.used = 0;
            return out;
        case Cut::Complete:
            break;
    }
    // The flag is checked only after both fields are cut, so a flag of "yes" makes the message Bad
    // rather than Incomplete.
    if (fields[1] != "1" && fields[1] != "0") {
        out.status = Status::Bad;
        out.used = 0;
        return out;
    }
    out.status = Status::Complete;
    // For example, 9A, the code, "bob", 9C, "1", 9C gives {"bob", true}, and used covers the whole
    // message.
    out.subscription = {std::string(fields[0]), fields[1] == "1"};
    return out;
}

}  // namespace tarnix
