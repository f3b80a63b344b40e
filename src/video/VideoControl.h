// SPDX-License-Identifier: MIT
// The control messages of the video connection, written by the room window and read by
// tarnixd's video relay: the handshake that opens the connection and the subscriptions that
// start and stop a publisher's pictures. Neither has an envelope or a length; both open with
// 0x9A and the media access code and end with 0x9C. Pictures travel as media packets
// (voice/MediaStream.h) between them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "voice/MediaStream.h"

namespace tarnix {

// A control message that has not ended by this many bytes is not one.
inline constexpr std::size_t kMaxVideoControlBytes = kMaxMediaHandshakeBytes;

// 9A, the code, "0", 9C, "0", 9C, the user ID, 9C, the nickname, 9C, the room, 9C.
std::string EncodeVideoHandshake(std::string_view accessCode, const MediaHandshake& handshake);
// The first message of a connection is the handshake, whatever it looks like otherwise.
MediaHandshakeParse ParseVideoHandshake(std::string_view bytes, std::string_view accessCode);

struct VideoSubscription {
    std::string publisher;
    bool on = false;
    friend bool operator==(const VideoSubscription&, const VideoSubscription&) = default;
};

// 9A, the code, the publisher, 9C, "1" (start) or "0" (stop), 9C.
std::string EncodeVideoSubscription(std::string_view accessCode, const VideoSubscription& s);

struct VideoSubscriptionParse {
    enum class Status { Incomplete, Bad, Complete };
    Status status = Status::Incomplete;
    VideoSubscription subscription;  // when Complete
    std::size_t used = 0;            // bytes it took (when Complete)
};
// Reads a subscription from the start of the bytes. Bad when the bytes cannot begin one with
// this code, when the flag is neither "1" nor "0", or when kMaxVideoControlBytes pass without
// its end.
VideoSubscriptionParse ParseVideoSubscription(std::string_view bytes, std::string_view accessCode);

}  // namespace tarnix
