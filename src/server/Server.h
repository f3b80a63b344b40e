// SPDX-License-Identifier: MIT
// The tarnixd process around the chat logic: the listening sockets, the keep-alive
// timer and an orderly stop.
#pragma once

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <memory>
#include <string>

#include "server/ChatServer.h"
#include "server/Config.h"
#include "server/store/Store.h"

namespace tarnix::server {

class HttpHost;
class VideoRelay;
class VoiceRelay;

class Server {
public:
    Server(asio::io_context& io, ServerConfig& config, Store& store);
    ~Server();

    // Binds every port and starts serving. Returns an error text, empty when fine.
    std::string Start();
    // Stops accepting, writes pending history, closes every session.
    void Stop();

    std::uint16_t ChatPort() const { return chatPort_; }
    std::uint16_t VoicePort() const { return voicePort_; }
    std::uint16_t VideoPort() const { return videoPort_; }
    std::uint16_t HttpPort() const { return httpPort_; }
    ChatServer* Chat() { return chat_.get(); }
    VoiceRelay* Voice() { return voice_.get(); }
    VideoRelay* Video() { return video_.get(); }

private:
    asio::awaitable<void> AcceptChat();
    void ArmKeepAlive();

    asio::io_context& io_;
    ServerConfig& config_;
    Store& store_;
    std::unique_ptr<asio::thread_pool> hashPool_;
    // Every store call runs here, in order, off the event thread.
    std::unique_ptr<asio::thread_pool> dbThread_;
    // Large replies are built and large frames deciphered here (ChatServer::Work).
    std::unique_ptr<asio::thread_pool> workThread_;
    asio::ip::tcp::acceptor chatAcceptor_, voiceAcceptor_, videoAcceptor_, httpAcceptor_;
    asio::steady_timer keepAlive_;
    std::unique_ptr<ChatServer> chat_;
    std::unique_ptr<HttpHost> http_;
    std::unique_ptr<VoiceRelay> voice_;
    std::unique_ptr<VideoRelay> video_;
    std::uint16_t chatPort_ = 0, voicePort_ = 0, videoPort_ = 0, httpPort_ = 0;
    bool stopped_ = false;
};

}  // namespace tarnix::server
