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
    std::string RemoteAddress() const override { return remote_; }
    std::string LocalAddress() const override { return local_; }

private:
    struct Item {
        FramePtr frame;
        std::function<void()> onWritten;
    };

    asio::awaitable<void> ReadLoop(ClientPtr client);
    asio::awaitable<void> WriteLoop();

    asio::ip::tcp::socket socket_;
    asio::steady_timer wake_;
    ChatServer& server_;
    const ServerConfig& config_;
    std::deque<Item> queue_;
    std::size_t queuedBytes_ = 0;
    bool closing_ = false;
    bool closeAfterFlush_ = false;
    bool writerWaiting_ = false;
    bool urgentQueued_ = false;
    std::string remote_, local_;
};

}  // namespace tarnix::server
