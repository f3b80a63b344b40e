// SPDX-License-Identifier: MIT
// What tarnixd's voice and video relays share. A media connection opens with a handshake
// that names a logged-on chat session (user ID and nickname, from the same address) and a
// room that session is in; anything else is closed, as is a connection that does not finish
// its handshake in time. One media connection per user and relay: a new one replaces the
// old. Leaving the room or ending the chat session closes it. Each receiver has a short
// queue of packets: one that falls behind loses its oldest whole packets, never the
// server's memory. What the bytes after the handshake mean is the relay's own (Consume).
// Runs on the chat executor.
#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/ChatServer.h"
#include "server/Config.h"
#include "voice/MediaStream.h"

namespace tarnix::server {

struct MediaRelayStats {
    std::uint64_t refused = 0;    // connections closed at the handshake
    std::uint64_t relayed = 0;    // payloads passed on
    std::uint64_t dropped = 0;    // payloads of somebody who may not send now
    std::uint64_t overflow = 0;   // packets a slow receiver lost
    std::uint64_t oversized = 0;  // connections closed for a broken or too large message
};

class MediaRelay {
public:
    // A connection that has not completed its handshake by then is closed.
    static constexpr std::chrono::seconds kHandshakeTimeout{10};

    virtual ~MediaRelay();
    MediaRelay(const MediaRelay&) = delete;
    MediaRelay& operator=(const MediaRelay&) = delete;

    // Serves connections from the acceptor until it is closed.
    asio::awaitable<void> Accept(asio::ip::tcp::acceptor& acceptor);
    // Closes every connection (server stop).
    void CloseAll();

    const MediaRelayStats& Stats() const { return stats_; }
    // Connections past their handshake.
    std::size_t Connections() const { return byClient_.size(); }

protected:
    struct Link {
        Link(asio::ip::tcp::socket s, std::size_t maxPayload);

        asio::ip::tcp::socket socket;
        asio::steady_timer wake;  // the writer sleeps on it while the queue is empty
        std::string address;
        // Set once admitted; valid while registered (the departure hook closes the link first).
        const Client* client = nullptr;
        const Room* room = nullptr;
        MediaStreamReader reader;
        std::deque<FramePtr> queue;
        std::size_t frontWritten = 0;  // bytes of queue.front() already sent
        bool writing = false;          // queue.front() is being written
        bool closed = false;
        // Video only: a control message not yet whole, and the publishers subscribed to: the
        // folded nickname asked for and the account that had it then, so that a name given
        // up by a rename shows nobody else who takes it later.
        struct Watched {
            std::string folded;
            std::int64_t accountId = 0;
        };
        std::string control;
        std::vector<Watched> watching;
    };
    using LinkPtr = std::shared_ptr<Link>;

    // kind names the relay in the log ("voice", "video"); maxPayload bounds what one packet
    // from a client may announce.
    MediaRelay(asio::any_io_executor executor, ChatServer& chat, const ServerConfig& config,
               std::string kind, std::size_t maxPayload);

    // The handshake at the start of the bytes read so far.
    virtual MediaHandshakeParse ParseHandshake(std::string_view bytes) const = 0;
    // Bytes read after the handshake, in order; false closes the connection as broken.
    virtual bool Consume(Link& link, std::string_view bytes) = 0;
    // Packets one receiver may have waiting.
    virtual std::size_t QueueLimit() const = 0;
    // The member went out of the room; its own connection is already closed.
    virtual void Left(const Room& /*room*/, const Client& /*client*/) {}

    // The admitted connections of a room (empty when none).
    const std::vector<LinkPtr>& LinksOf(const Room* room) const;
    // Queues the packet for the link, or writes it at once when the link is idle.
    void Enqueue(Link& to, const FramePtr& packet);
    void Close(Link& link, const char* why);

    ChatServer& chat_;
    const ServerConfig& config_;
    MediaRelayStats stats_;

private:
    asio::awaitable<void> Serve(LinkPtr link);
    asio::awaitable<void> WriteLoop(LinkPtr link);
    // Checks the handshake against the chat sessions and rooms; registers the link.
    bool Admit(const LinkPtr& link, const MediaHandshake& handshake);
    void Departed(const Room& room, const Client& client);

    asio::any_io_executor executor_;
    std::string kind_;
    std::size_t maxPayload_;
    std::unordered_map<const Client*, LinkPtr> byClient_;
    std::unordered_map<const Room*, std::vector<LinkPtr>> byRoom_;
    std::vector<std::weak_ptr<Link>> pending_;  // not yet past the handshake
    bool stopped_ = false;
};

}  // namespace tarnix::server
