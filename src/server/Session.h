// SPDX-License-Identifier: MIT
// One client's TCP connection: a read loop that reassembles frames and hands them to the
// chat logic in order, and one bounded outgoing queue drained by a single writer, so
// frames never interleave and a client that stops reading loses its session instead of
// growing the server's memory. Presence is quadratic (everyone hears everyone), so frames
// that are not urgent wait up to the presence batch time and go out in one write with
// whatever else queued meanwhile; an urgent frame flushes them all at once.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <deque>
#include <memory>

#include "server/ChatServer.h"
#include "server/Config.h"
#include "server/Connection.h"

namespace tarnix::server {

class Session final : public Connection, public std::enable_shared_from_this<Session> {
public:
    Session(asio::ip::tcp::socket socket, ChatServer& server, const ServerConfig& config);

    void Start();

    void Send(FramePtr frame, std::function<void()> onWritten, bool urgent) override;
    void CloseAfterFlush() override;
    void Close() override;
    bool Closed() const override { return closing_; }
    std::size_t QueuedBytes() const override { return queuedBytes_; }
    std::string RemoteAddress() const override { return remote_; }
    std::string LocalAddress() const override { return local_; }

private:
    struct Item {
        FramePtr frame;
        std::function<void()> onWritten;
    };

    asio::awaitable<void> ReadLoop(ClientPtr client);
    asio::awaitable<void> WriteLoop();
    // Closes the session at `when` (replacing an earlier deadline); max() clears it.
    void SetDeadline(std::chrono::steady_clock::time_point when, const char* why);
    void DropQueue();

    asio::ip::tcp::socket socket_;
    asio::steady_timer wake_;
    asio::steady_timer deadline_;
    std::chrono::steady_clock::time_point deadlineAt_ =
        std::chrono::steady_clock::time_point::max();
    const char* deadlineWhy_ = "";
    ChatServer& server_;
    const ServerConfig& config_;
    std::deque<Item> queue_;
    std::size_t queuedBytes_ = 0;
    bool closing_ = false;
    bool closeAfterFlush_ = false;
    bool writerWaiting_ = false;
    bool urgentQueued_ = false;
    // The session held a large frame or queue: memory is worth handing back when it ends.
    bool heldMuch_ = false;
    std::string remote_, local_;
};

}  // namespace tarnix::server
