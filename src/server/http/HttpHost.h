// SPDX-License-Identifier: MIT
// A small static HTTP/1.1 host for the web folder of tarnixd (smileys, placeholder, banners).
#pragma once

#include <asio.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>

namespace tarnix::server {

// Limits of one host; the defaults suit a picture host on a LAN.
struct HttpHostLimits {
    std::size_t maxHeadBytes = 8192;               // request line + headers
    std::chrono::milliseconds idleTimeout{15000};  // no complete request within this: close
    std::size_t maxConnections = 1024;             // further connections are closed at once
};

// Serves GET and HEAD for files under one root folder. Runs entirely on the given io_context
// (coroutines); Start and Stop must be called from a thread that may touch that context
// (before run() or from inside it), or through asio::post.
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
