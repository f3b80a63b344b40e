// SPDX-License-Identifier: MIT
// A small static HTTP/1.1 host for the web folder of tarnixd (smileys, placeholder, banners).
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>

namespace tarnix::server {

// Limits of one host. A larger head is answered 431; a request head that is not complete
// within headTimeout, or a write that makes no progress for idleTimeout, ends the
// connection. When all connections are taken, a new one replaces the oldest that is still
// waiting for its request head (or is closed when every one is busy answering).
struct HttpHostLimits {
    std::size_t maxHeadBytes = 8192;  // request line + headers
    std::chrono::milliseconds idleTimeout{15000};
    std::chrono::milliseconds headTimeout{5000};
    std::size_t maxConnections = 1024;
    std::size_t maxConnectionsPerAddress = 32;  // further ones from that address are closed
};

// Serves GET and HEAD for the regular files under one root folder; nothing outside it, no
// listings, no hidden files. Runs as coroutines on the given io_context, which may be run by
// several threads (each connection has its own strand). Start and Stop may be called from
// any thread; Stop returns at once and the io_context runs out of the host's work soon after.
class HttpHost {
public:
    HttpHost(asio::io_context& io, asio::ip::tcp::acceptor acceptor, std::filesystem::path root);
    HttpHost(asio::io_context& io, asio::ip::tcp::acceptor acceptor, std::filesystem::path root,
             HttpHostLimits limits);
    ~HttpHost();

    HttpHost(const HttpHost&) = delete;
    HttpHost& operator=(const HttpHost&) = delete;

    void Start();  // begins accepting (coroutines on io)
    void Stop();   // closes the acceptor and open connections

    // Port the acceptor listens on (useful with an ephemeral port).
    unsigned short Port() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace tarnix::server
