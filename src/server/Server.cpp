// SPDX-License-Identifier: MIT
#include "server/Server.h"

#include <sys/resource.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/redirect_error.hpp>
#include <asio/use_awaitable.hpp>
#include <thread>

#include "server/Log.h"
#include "server/Session.h"
#include "server/VideoRelay.h"
#include "server/VoiceRelay.h"

#ifdef TARNIX_HAVE_HTTP
#include "server/http/HttpHost.h"
#else
namespace tarnix::server {
class HttpHost {};
}  // namespace tarnix::server
#endif

namespace tarnix::server {

namespace {

void LowerThisThreadsPriority(int nice) {
    // On Linux, setpriority given a thread id changes only that thread. A nice of zero or less is
    // left alone, and a failure only warns.
    if (nice > 0 && setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice) != 0)
        Log(LogLevel::Warning, "cannot lower the priority of the background threads");
}

std::string Bind(asio::ip::tcp::acceptor& acceptor, const asio::ip::address& address,
                 std::uint16_t port, std::uint16_t& bound, const char* what) {
    std::error_code ec;
    const asio::ip::tcp::endpoint endpoint(address, port);
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return std::string("cannot listen for ") + what + " on " + address.to_string() + ":" +
               std::to_string(port) + ": " + ec.message();
    // The port actually bound is stored, so a configured port of 0 yields the port the system
    // chose.
    bound = acceptor.local_endpoint(ec).port();
    return {};
}

}  // namespace

Server::Server(asio::io_context& io, ServerConfig& config, Store& store)
    : io_(io),
      config_(config),
      store_(store),
      chatAcceptor_(io),
      voiceAcceptor_(io),
      videoAcceptor_(io),
      httpAcceptor_(io),
      keepAlive_(io) {}

Server::~Server() = default;

std::string Server::Start() {
    std::error_code ec;
    const asio::ip::address address = asio::ip::make_address(config_.bindAddress, ec);
    if (ec) return "bad --bind address " + config_.bindAddress;
    std::string error;
    // Each bind runs only if all earlier ones succeeded, and the first error stops Start.
    if (error.empty()) error = Bind(chatAcceptor_, address, config_.chatPort, chatPort_, "chat");
    if (error.empty())
        error = Bind(voiceAcceptor_, address, config_.voicePort, voicePort_, "voice");
    if (error.empty())
        error = Bind(videoAcceptor_, address, config_.videoPort, videoPort_, "video");
    if (error.empty()) error = Bind(httpAcceptor_, address, config_.httpPort, httpPort_, "http");
    if (!error.empty()) return error;

    // An announce port of 0 means "announce the bound port". The HTTP port always announces the
    // bound one.
    if (config_.voiceAnnouncePort == 0) config_.voiceAnnouncePort = voicePort_;
    if (config_.videoAnnouncePort == 0) config_.videoAnnouncePort = videoPort_;
    config_.httpAnnouncePort = httpPort_;

    // The threads that work beside the event thread (hashing, the database, large frames)
    // run at a lower priority: a history batch or a password hash never keeps the event
    // thread from a core it needs to relay. Threads take their creator's priority, so they
    // are made by a thread that lowered its own first.
    std::thread maker([this] {
        LowerThisThreadsPriority(config_.backgroundNice);
        if (config_.hashThreads > 0)
            hashPool_ =
                std::make_unique<asio::thread_pool>(static_cast<std::size_t>(config_.hashThreads));
        dbThread_ = std::make_unique<asio::thread_pool>(1);
        workThread_ = std::make_unique<asio::thread_pool>(1);
    });
    // Joining ensures all three pools exist before ChatServer receives them. hashPool_ stays null
    // when hashThreads is 0.
    maker.join();
    // The chat core reads the nicknames and rooms at construction, before anything else
    // uses the store (and so before the database thread has work).
    try {
        chat_ = std::make_unique<ChatServer>(io_.get_executor(), store_, config_, hashPool_.get(),
                                             dbThread_.get(), workThread_.get());
    } catch (const StoreUnavailable& e) {
        return std::string("the database cannot be read: ") + e.what();
    }

    asio::co_spawn(io_, AcceptChat(), asio::detached);
    // The relays are built after chat_ because their constructors register departure hooks on its
    // rooms.
    voice_ = std::make_unique<VoiceRelay>(io_.get_executor(), *chat_, config_);
    asio::co_spawn(io_, voice_->Accept(voiceAcceptor_), asio::detached);
    video_ = std::make_unique<VideoRelay>(io_.get_executor(), *chat_, config_);
    asio::co_spawn(io_, video_->Accept(videoAcceptor_), asio::detached);
#ifdef TARNIX_HAVE_HTTP
    std::filesystem::path www = config_.wwwRoot;
    HttpHostLimits limits;
    limits.maxConnections = static_cast<std::size_t>(config_.httpMaxConnections);
    limits.maxConnectionsPerAddress =
        static_cast<std::size_t>(config_.httpMaxConnectionsPerAddress);
    limits.headTimeout = std::chrono::milliseconds(config_.httpHeadTimeoutMs);
    limits.idleTimeout = std::chrono::milliseconds(config_.httpIdleTimeoutMs);
    // The acceptor is moved into the host. Stop later closes the moved-from member as well.
    http_ = std::make_unique<HttpHost>(io_, std::move(httpAcceptor_), www, limits);
    http_->Start();
#endif
    ArmKeepAlive();
    return {};
}

void Server::ArmKeepAlive() {
    keepAlive_.expires_after(std::chrono::milliseconds(config_.keepAliveIntervalMs));
    // Each tick re-arms the timer. A cancel from Stop, or stopped_, ends the chain.
    keepAlive_.async_wait([this](const std::error_code& ec) {
        if (ec || stopped_) return;
        chat_->KeepAliveTick();
        ArmKeepAlive();
    });
}

asio::awaitable<void> Server::AcceptChat() {
    asio::steady_timer backoff(io_);
    for (;;) {
        std::error_code ec;
        asio::ip::tcp::socket socket =
            co_await chatAcceptor_.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (stopped_ || ec == asio::error::operation_aborted) co_return;
        if (ec) {
            // Out of descriptors or similar: wait a little instead of spinning.
            Log(LogLevel::Warning, "accept failed: " + ec.message());
            backoff.expires_after(std::chrono::milliseconds(100));
            co_await backoff.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        const auto remote = socket.remote_endpoint(ec);
        if (ec) continue;
        const std::string address = remote.address().to_string();
        // A refused socket is closed at once and never reaches a Session.
        if (!chat_->AcceptsFrom(address)) {
            LogPeer(LogLevel::Warning, address,
                    "refusing a connection from " + address + ": too many connections");
            socket.close(ec);
            continue;
        }
        // No reference is kept here; the Session's lifetime is left to Start and the object
        // itself.
        std::make_shared<Session>(std::move(socket), *chat_, config_)->Start();
    }
}

void Server::Stop() {
    if (stopped_) return;
    stopped_ = true;
    std::error_code ec;
    // Closing the acceptors first makes their accept loops return, so no new connection arrives
    // during shutdown.
    chatAcceptor_.close(ec);
    voiceAcceptor_.close(ec);
    videoAcceptor_.close(ec);
#ifdef TARNIX_HAVE_HTTP
    if (http_) http_->Stop();
#endif
    httpAcceptor_.close(ec);
    keepAlive_.cancel();
    // Media links close before the chat sessions they depend on.
    if (voice_) voice_->CloseAll();
    if (video_) video_->CloseAll();
    if (chat_) {
        // Messages not yet confirmed are kept for the next logon of their recipients.
        chat_->CloseAll();
        chat_->FlushAndWait();
    }
    // stop abandons hashing work not yet run. The database and work pools are joined instead,
    // which waits for their queued work, including the flush, to finish.
    if (hashPool_) hashPool_->stop();
    if (dbThread_) dbThread_->join();
    if (workThread_) workThread_->join();
}

}  // namespace tarnix::server
