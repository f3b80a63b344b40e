// SPDX-License-Identifier: MIT
// The voice relay on tarnixd's voice port (the connection rules are MediaRelay's). What the
// room's microphone holder sends (unless restricted from voice) goes, as the same bytes, to
// every other voice connection of the room in order; what anybody else sends is dropped and
// counted. A header that is broken or announces more than a voice payload can hold closes
// the connection.
#pragma once

#include "server/MediaRelay.h"

namespace tarnix::server {

using VoiceRelayStats = MediaRelayStats;

class VoiceRelay final : public MediaRelay {
public:
    VoiceRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config);

private:
    MediaHandshakeParse ParseHandshake(std::string_view bytes) const override;
    bool Consume(Link& link, std::string_view bytes) override;
    std::size_t QueueLimit() const override;
    // One payload from the link: relayed when it holds the floor, else dropped.
    void Relay(Link& from, std::string_view payload);
};

}  // namespace tarnix::server
