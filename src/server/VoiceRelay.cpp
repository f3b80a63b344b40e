// SPDX-License-Identifier: MIT
#include "server/VoiceRelay.h"

#include "server/handlers/Handlers.h"

namespace tarnix::server {

// Voice payloads are bounded by the fixed kMaxVoicePayload, not by configuration.
VoiceRelay::VoiceRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config)
    : MediaRelay(std::move(executor), chat, config, "voice", kMaxVoicePayload) {}

MediaHandshakeParse VoiceRelay::ParseHandshake(std::string_view bytes) const {
    return ParseMediaHandshake(bytes, config_.mediaAccessCode);
}

std::size_t VoiceRelay::QueueLimit() const {
    return static_cast<std::size_t>(config_.voiceQueuePackets);
}

bool VoiceRelay::Consume(Link& link, std::string_view bytes) {
    const auto deliver = [&](std::string_view payload) {
        if (link.closed) return false;
        Relay(link, payload);
        return true;
    };
    // No subscriptions on this port: every byte goes to the packet reader, and only a bad header
    // closes the link.
    return !link.reader.Feed(bytes, deliver).badHeader;
}

void VoiceRelay::Relay(Link& from, std::string_view payload) {
    const Client* holder = from.room->floor.Holder();
    // Only the current floor holder whose account MayTalk allows is relayed; anybody else's
    // payload is counted as dropped.
    if (holder != from.client || !MayTalk(from.client->account)) {
        ++stats_.dropped;
        return;
    }
    ++stats_.relayed;
    const std::vector<LinkPtr>& listeners = LinksOf(from.room);
    // Counted as relayed even when the sender is alone and nobody else gets it.
    if (listeners.size() < 2) return;
    // One copy for everyone.
    const FramePtr packet = std::make_shared<const std::string>(MediaPacket(payload));
    for (const LinkPtr& to : listeners)
        if (to.get() != &from) Enqueue(*to, packet);
}

}  // namespace tarnix::server
