// SPDX-License-Identifier: MIT
// The voice relay on tarnixd's voice port. A connection opens with a media handshake that
// names a logged-on chat session (user ID and nickname, from the same address) and a room
// that session is in; anything else is closed. Afterwards the connection sends and receives
// media packets: what the room's microphone holder sends (unless restricted from voice) goes,
// as the same bytes, to every other voice connection of the room in order; what anybody else
// sends is dropped and counted. Each listener has a short queue of packets: a listener that
// falls behind loses its oldest packets, never the server's memory. Leaving the room or
// ending the chat session closes the voice connection. Runs on the chat executor.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/ChatServer.h"
#include "server/Config.h"
#include "voice/MediaStream.h"

namespace tarnix::server {

struct VoiceRelayStats {
    std::uint64_t refused = 0;    // connections closed at the handshake
    std::uint64_t relayed = 0;    // payloads of a holder passed on
    std::uint64_t dropped = 0;    // payloads of somebody else
    std::uint64_t overflow = 0;   // packets a slow listener lost
    std::uint64_t oversized = 0;  // connections closed for a broken or too large header
};

class VoiceRelay {
public:
    // A connection that has not completed its handshake by then is closed.
    static constexpr std::chrono::seconds kHandshakeTimeout{10};

    VoiceRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config);
    ~VoiceRelay();
    VoiceRelay(const VoiceRelay&) = delete;
    VoiceRelay& operator=(const VoiceRelay&) = delete;

    // Serves connections from the acceptor until it is closed.
    asio::awaitable<void> Accept(asio::ip::tcp::acceptor& acceptor);
    // Closes every voice connection (server stop).
    void CloseAll();

    const VoiceRelayStats& Stats() const { return stats_; }
    // Voice connections past their handshake.
    std::size_t Connections() const { return byClient_.size(); }

private:
    struct Link;
    using LinkPtr = std::shared_ptr<Link>;

    asio::awaitable<void> Serve(LinkPtr link);
    asio::awaitable<void> WriteLoop(LinkPtr link);
    // Checks the handshake against the chat sessions and rooms; registers the link.
    bool Admit(const LinkPtr& link, const MediaHandshake& handshake);
    // One payload from the link: relayed when it holds the floor, else dropped.
    void Relay(Link& from, std::string_view payload);
    void Enqueue(Link& to, const FramePtr& packet);
    void Close(Link& link, const char* why);
    void Departed(const Room& room, const Client& client);

    asio::any_io_executor executor_;
    ChatServer& chat_;
    const ServerConfig& config_;
    std::unordered_map<const Client*, LinkPtr> byClient_;
    std::unordered_map<const Room*, std::vector<LinkPtr>> byRoom_;
    std::vector<std::weak_ptr<Link>> pending_;  // not yet past the handshake
    VoiceRelayStats stats_;
    bool stopped_ = false;
};

}  // namespace tarnix::server
