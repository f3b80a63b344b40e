// SPDX-License-Identifier: MIT
// The video relay on tarnixd's video port (the connection rules are MediaRelay's). After the
// handshake a client sends subscriptions ("send me this member's pictures" / "stop") and,
// while it publishes, media packets each holding one picture. A picture passes only from a
// member who announced VCapON in the room and may show video; the relay writes that
// member's own name into the picture's name field and sends it to the connections of the
// room subscribed to that member, nobody else. Anything that is neither a subscription nor a
// packet, or a packet larger than [relay] video_max_payload_bytes, closes the connection.
#pragma once

#include "server/MediaRelay.h"

namespace tarnix::server {

class VideoRelay final : public MediaRelay {
public:
    // Publishers one connection may be subscribed to at once; more are ignored.
    static constexpr std::size_t kMaxSubscriptions = 32;

    VideoRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config);

private:
    MediaHandshakeParse ParseHandshake(std::string_view bytes) const override;
    bool Consume(Link& link, std::string_view bytes) override;
    std::size_t QueueLimit() const override;
    void Left(const Room& room, const Client& client) override;
    void Subscribe(Link& link, std::string_view publisher, bool on);
    // One picture from the link: relayed when it publishes, else dropped.
    void Relay(Link& from, std::string_view payload);
};

}  // namespace tarnix::server
