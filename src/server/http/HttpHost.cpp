// SPDX-License-Identifier: MIT
#include "HttpHost.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "HttpRequest.h"

namespace tarnix::server {
namespace {

using asio::awaitable;
using asio::use_awaitable;
using asio::ip::tcp;

// Size of both the head-read buffer and each piece of a file sent.
constexpr std::size_t kChunkBytes = 16 * 1024;
// A connection serves at most this many requests; the last one is answered with Connection: close.
constexpr int kMaxRequestsPerConnection = 100;
// Upper bound on how long a closing connection drains the client's remaining bytes.
constexpr std::chrono::milliseconds kLingerTime{2000};
// Draining also stops after this many bytes.
constexpr std::size_t kMaxDrainBytes = 1024 * 1024;

// Owns a file descriptor for the time of one response.
class FileHandle {
public:
    // Takes ownership of `fd`; a negative value owns nothing and closes nothing.
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// One accepted connection. All of its work runs on its own strand.
struct Connection : std::enable_shared_from_this<Connection> {
    // An endpoint that cannot be read leaves the address empty, so such connections share one
    // per-address count.
    explicit Connection(tcp::socket s) : socket(std::move(s)), timer(socket.get_executor()) {
        std::error_code ec;
        auto remote = socket.remote_endpoint(ec);
        if (!ec) address = remote.address().to_string();
    }

    // Waiting for a request head since `since` (steady clock ticks), or answering one.
    void WaitingForHead(bool waiting) {
        // Stored as raw steady-clock ticks so the value fits an atomic; Register compares these
        // ticks to find the oldest waiter.
        if (waiting) since = std::chrono::steady_clock::now().time_since_epoch().count();
        waitingForHead = waiting;
    }

    // Closes the socket when the deadline passes; re-arming replaces the previous deadline.
    void Arm(std::chrono::milliseconds timeout) {
        timer.expires_after(timeout);
        // The handler holds only a weak pointer, so a pending deadline does not keep the
        // connection alive; a cancelled or replaced wait arrives with an error and closes nothing.
        timer.async_wait([weak = weak_from_this()](std::error_code ec) {
            if (ec) return;
            if (auto self = weak.lock()) self->Close();
        });
    }

    // Errors from shutdown and close are ignored, so Close may run on an already closed socket.
    void Close() {
        std::error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        timer.cancel();
    }

    tcp::socket socket;
    asio::steady_timer timer;
    std::string address;
    // Atomic because Register reads these from the acceptor's strand while the connection's own
    // strand writes them.
    std::atomic<bool> waitingForHead{true};
    std::atomic<std::int64_t> since{std::chrono::steady_clock::now().time_since_epoch().count()};
};

struct Resolved {
    // Any other value is the HTTP status to answer with, and fd then stays -1.
    int status = 0;  // 0: fd is an open regular file
    int fd = -1;
    struct stat info {};
    std::string name;
};

// Compares whole path elements, so root /srv/www contains /srv/www/a/b but not /srv/wwwx.
bool IsInside(const std::filesystem::path& root, const std::filesystem::path& p) {
    auto r = root.begin();
    auto q = p.begin();
    for (; r != root.end(); ++r, ++q) {
        if (q == p.end() || *r != *q) return false;
    }
    return true;
}

}  // namespace

// Shared state: the accept loop and each connection's coroutine hold it, so it outlives the
// HttpHost that made it.
struct HttpHost::State : std::enable_shared_from_this<HttpHost::State> {
    State(asio::io_context& ioContext, tcp::acceptor a, std::filesystem::path rootPath,
          HttpHostLimits l)
        : io(ioContext),
          strand(asio::make_strand(ioContext)),
          acceptor(std::move(a)),
          backoff(strand),
          limits(l) {
        std::error_code ec;
        // The root is made canonical so it can be compared element by element with canonical
        // request paths; on failure the plain absolute path is used.
        root = std::filesystem::weakly_canonical(std::filesystem::absolute(rootPath, ec), ec);
        if (ec) root = std::filesystem::absolute(rootPath, ec);
        auto endpoint = acceptor.local_endpoint(ec);
        // Port is 0 when the acceptor's local endpoint cannot be read.
        port = ec ? 0 : endpoint.port();
    }

    // Refuses when stopped, when the address is at its cap, or when the table is full and no
    // connection is waiting for a head to be evicted.
    bool Register(const std::shared_ptr<Connection>& c) {
        std::shared_ptr<Connection> evicted;
        {
            std::lock_guard lock(mutex);
            if (stopped || perAddress[c->address] >= limits.maxConnectionsPerAddress) {
                // operator[] above inserts a zero count for a new address; it is erased so refused
                // addresses do not pile up in the map.
                if (perAddress[c->address] == 0) perAddress.erase(c->address);
                return false;
            }
            if (connections.size() >= limits.maxConnections) {
                // Full: the oldest connection still waiting for its head makes room; one
                // that is being answered is not cut off.
                Connection* oldest = nullptr;
                std::int64_t oldestSince = 0;
                for (auto& [key, weak] : connections) {
                    if (!key->waitingForHead) continue;
                    const std::int64_t since = key->since;
                    if (!oldest || since < oldestSince) oldest = key, oldestSince = since;
                }
                if (!oldest) {
                    if (perAddress[c->address] == 0) perAddress.erase(c->address);
                    return false;
                }
                // The evicted connection may already be gone, leaving a null pointer; its table
                // entry and address count are removed either way.
                evicted = connections[oldest].lock();
                RemoveLocked(oldest);
            }
            connections.emplace(c.get(), c);
            ++perAddress[c->address];
        }
        // Closing runs on the evicted connection's own executor and outside the lock.
        if (evicted)
            asio::dispatch(evicted->socket.get_executor(), [evicted] { evicted->Close(); });
        return true;
    }

    void Unregister(Connection* c) {
        std::lock_guard lock(mutex);
        RemoveLocked(c);
    }

    void RemoveLocked(Connection* c) {
        if (connections.erase(c) == 0) return;
        auto it = perAddress.find(c->address);
        // An address whose count reaches zero is removed from the map.
        if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    }

    Resolved Resolve(std::string_view target) const;
    awaitable<void> AcceptLoop();
    awaitable<void> Serve(std::shared_ptr<Connection> c);
    awaitable<bool> Write(Connection& c, std::string_view first, std::string_view second = {});
    awaitable<bool> SendError(Connection& c, int status, bool head, bool keepAlive);

    asio::io_context& io;
    // Only the acceptor and the back-off timer live on this strand; each connection has its own.
    asio::strand<asio::io_context::executor_type> strand;  // acceptor and back-off timer
    tcp::acceptor acceptor;
    asio::steady_timer backoff;
    HttpHostLimits limits;
    std::filesystem::path root;
    unsigned short port = 0;

    std::mutex mutex;
    bool started = false;
    bool stopped = false;
    // Keyed by raw pointer, with weak pointers so the table never keeps a connection alive.
    std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
    std::unordered_map<std::string, std::size_t> perAddress;
};

HttpHost::HttpHost(asio::io_context& io, asio::ip::tcp::acceptor acceptor,
                   std::filesystem::path root)
    : HttpHost(io, std::move(acceptor), std::move(root), HttpHostLimits{}) {}

HttpHost::HttpHost(asio::io_context& io, asio::ip::tcp::acceptor acceptor,
                   std::filesystem::path root, HttpHostLimits limits)
    : state_(std::make_shared<State>(io, std::move(acceptor), std::move(root), limits)) {}

HttpHost::~HttpHost() { Stop(); }

unsigned short HttpHost::Port() const { return state_->port; }

// Starting twice, or after Stop, does nothing.
void HttpHost::Start() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->started || state_->stopped) return;
        state_->started = true;
    }
    asio::co_spawn(state_->strand, state_->AcceptLoop(), asio::detached);
}

// Idempotent: live connections are collected under the lock and closed afterwards, each on its own
// executor.
void HttpHost::Stop() {
    std::vector<std::shared_ptr<Connection>> open;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) return;
        state_->stopped = true;
        for (auto& [key, weak] : state_->connections) {
            if (auto c = weak.lock()) open.push_back(std::move(c));
        }
        state_->connections.clear();
        state_->perAddress.clear();
    }
    // The acceptor is closed on its strand, which ends a pending accept with an error so
    // AcceptLoop returns.
    asio::dispatch(state_->strand, [state = state_] {
        std::error_code ignored;
        state->acceptor.close(ignored);
        state->backoff.cancel();
    });
    for (auto& c : open) {
        asio::dispatch(c->socket.get_executor(), [c] { c->Close(); });
    }
}

awaitable<void> HttpHost::State::AcceptLoop() {
    auto self = shared_from_this();
    for (;;) {
        std::error_code ec;
        // Each accepted socket gets a strand of its own, which becomes the connection's executor.
        asio::any_io_executor connectionStrand = asio::make_strand(io);
        tcp::socket socket = co_await acceptor.async_accept(
            connectionStrand, asio::redirect_error(use_awaitable, ec));
        if (ec) {
            // An accept error after Stop ends the loop; any other error waits 50 ms and retries.
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
            // Out of descriptors or a similar passing condition: wait a little instead of
            // spinning on the same error.
            backoff.expires_after(std::chrono::milliseconds(50));
            co_await backoff.async_wait(asio::redirect_error(use_awaitable, ec));
            if (ec == asio::error::operation_aborted || !acceptor.is_open()) co_return;
            continue;
        }
        std::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        auto c = std::make_shared<Connection>(std::move(socket));
        // A refused connection is closed at once, with no response.
        if (!Register(c)) {
            c->Close();
            continue;
        }
        // Serve runs on the connection's strand and holds the shared pointer for its whole life.
        asio::co_spawn(c->socket.get_executor(), Serve(c), asio::detached);
    }
}

Resolved HttpHost::State::Resolve(std::string_view target) const {
    Resolved r;
    std::vector<std::string> segments;
    bool trailingSlash = false;
    // A nonzero decode status is the answer as it stands.
    r.status = DecodeTargetPath(target, segments, trailingSlash);
    if (r.status != 0) return r;

    std::filesystem::path p = root;
    for (const std::string& seg : segments) p /= seg;
    std::error_code ec;
    // canonical resolves every symlink and fails when the file does not exist, giving 404, or 403
    // when permission is denied.
    std::filesystem::path real = std::filesystem::canonical(p, ec);
    if (ec) {
        r.status = (ec == std::errc::permission_denied) ? 403 : 404;
        return r;
    }
    // A symlink may point anywhere; only what really lies under the root is served.
    if (!IsInside(root, real)) {
        r.status = 403;
        return r;
    }
    // O_NONBLOCK keeps a FIFO planted in the folder from stalling the thread; O_NOFOLLOW
    // refuses a link swapped in after the check above.
    int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        // A missing path answers 404; any other open failure, including a symlink met by
        // O_NOFOLLOW, answers 403.
        r.status = (errno == ENOENT || errno == ENOTDIR) ? 404 : 403;
        return r;
    }
    if (::fstat(fd, &r.info) != 0 || !S_ISREG(r.info.st_mode)) {
        ::close(fd);
        r.status = 403;  // directories are not listed, devices and pipes not served
        return r;
    }
    // A trailing slash after a regular file answers 404.
    if (trailingSlash) {
        ::close(fd);
        r.status = 404;
        return r;
    }
    r.fd = fd;
    // The name comes from the canonical path, so the content type follows a link's target name.
    r.name = real.filename().string();
    return r;
}

// Re-arms the idle deadline before each write, so a stalled client is closed after idleTimeout;
// returns false on any write error.
awaitable<bool> HttpHost::State::Write(Connection& c, std::string_view first,
                                       std::string_view second) {
    std::error_code ec;
    c.Arm(limits.idleTimeout);
    // Both parts go out in one gathered write; an empty second part adds nothing.
    std::array<asio::const_buffer, 2> buffers = {asio::buffer(first.data(), first.size()),
                                                 asio::buffer(second.data(), second.size())};
    co_await asio::async_write(c.socket, buffers, asio::redirect_error(use_awaitable, ec));
    co_return !ec;
}

awaitable<bool> HttpHost::State::SendError(Connection& c, int status, bool head, bool keepAlive) {
    std::string body = std::to_string(status) + " " + std::string(ReasonPhrase(status)) + "\n";
    std::string out =
        "HTTP/1.1 " + std::to_string(status) + " " + std::string(ReasonPhrase(status)) + "\r\n";
    out += "Date: " + HttpDate(std::time(nullptr)) + "\r\n";
    out += "Server: tarnixd\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    // A 405 lists the methods that are served.
    if (status == 405) out += "Allow: GET, HEAD\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "\r\n";
    // A HEAD answer keeps the body's Content-Length but omits the body.
    if (!head) out += body;
    co_return co_await Write(c, out);
}

// Holding the State keeps the limits and the registry valid even after the HttpHost is destroyed.
awaitable<void> HttpHost::State::Serve(std::shared_ptr<Connection> c) {
    auto self = shared_from_this();
    try {
        std::string buffer;
        std::vector<char> chunk(kChunkBytes);
        for (int served = 0; served < kMaxRequestsPerConnection; ++served) {
            // The whole head has to arrive within the head time: a trickling client cannot
            // hold the connection open for ever.
            c->WaitingForHead(true);
            c->Arm(limits.headTimeout);
            std::size_t headEnd;
            while ((headEnd = FindHeadEnd(buffer)) == std::string::npos) {
                // The head must end within maxHeadBytes; reads are sized so the buffer never grows
                // past that.
                if (buffer.size() >= limits.maxHeadBytes) break;
                std::error_code ec;
                std::size_t room = std::min(chunk.size(), limits.maxHeadBytes - buffer.size());
                std::size_t n = co_await c->socket.async_read_some(
                    asio::buffer(chunk.data(), room), asio::redirect_error(use_awaitable, ec));
                if (ec) {
                    c->Close();
                    Unregister(c.get());
                    co_return;
                }
                buffer.append(chunk.data(), n);
            }
            // No head end within the limit answers 431 and closes the connection.
            if (headEnd == std::string::npos || headEnd > limits.maxHeadBytes) {
                co_await SendError(*c, 431, false, false);
                break;
            }

            c->WaitingForHead(false);
            HttpRequestHead request;
            int status = ParseRequestHead(std::string_view(buffer).substr(0, headEnd), request);
            // Only the head is removed; bytes of a pipelined next request stay for the next turn.
            buffer.erase(0, headEnd);
            bool head = status == 0 && request.method == "HEAD";
            // HEAD is recognised before the method check, so a HEAD request gets a bodiless error
            // too.
            if (status == 0 && !IsServedMethod(request.method)) status = 405;
            // We never read request bodies, so the connection ends after a request that has one.
            bool keepAlive = status == 0 && request.keepAlive && !request.hasBody &&
                             served + 1 < kMaxRequestsPerConnection;

            Resolved file;
            if (status == 0) {
                file = Resolve(request.target);
                status = file.status;
            }
            if (status != 0) {
                // Only 403 and 404 keep the connection open; any other error closes it after the
                // answer.
                bool keep = keepAlive && (status == 403 || status == 404);
                if (!co_await SendError(*c, status, head, keep) || !keep) break;
                continue;
            }

            // The descriptor is closed whenever this turn ends, through break or continue.
            FileHandle fd(file.fd);
            std::string out = "HTTP/1.1 200 OK\r\n";
            out += "Date: " + HttpDate(std::time(nullptr)) + "\r\n";
            out += "Server: tarnixd\r\n";
            out += "Content-Type: " + std::string(ContentTypeFor(file.name)) + "\r\n";
            // The length is taken from fstat; if the file grows meanwhile, only that many bytes
            // are sent.
            out += "Content-Length: " + std::to_string(file.info.st_size) + "\r\n";
            out += "Last-Modified: " + HttpDate(file.info.st_mtime) + "\r\n";
            out += "X-Content-Type-Options: nosniff\r\n";
            if (keepAlive) {
                // HTTP/1.0 needs keep-alive stated; in 1.1 persistence is the default and needs no
                // header.
                if (request.versionMinor == 0) out += "Connection: keep-alive\r\n";
            } else {
                out += "Connection: close\r\n";
            }
            out += "\r\n";

            // The head goes out together with the first piece of the body: as two small
            // writes it would wait on the peer's delayed acknowledgement.
            bool complete = true;
            // HEAD and empty files send the head alone.
            if (head || file.info.st_size == 0) {
                complete = co_await Write(*c, out);
            } else {
                off_t offset = 0;
                const off_t size = file.info.st_size;
                while (offset < size) {
                    std::size_t want =
                        static_cast<std::size_t>(std::min<off_t>(size - offset, chunk.size()));
                    // pread reads at an explicit offset, leaving the descriptor's position unused.
                    ssize_t got = ::pread(fd.Get(), chunk.data(), want, offset);
                    if (got <= 0) {
                        // The file shrank under us; the promised length can no longer be met.
                        complete = false;
                        break;
                    }
                    if (!co_await Write(
                            *c, out,
                            std::string_view(chunk.data(), static_cast<std::size_t>(got)))) {
                        complete = false;
                        break;
                    }
                    // After the first write the head is cleared, so later writes carry only file
                    // bytes.
                    out.clear();
                    offset += got;
                }
            }
            // A short or failed body, or a request that ends the connection, leaves the loop for
            // the closing steps.
            if (!complete || !keepAlive) break;
        }
        // Closing with unread bytes pending would reset the connection and could destroy the
        // answer just sent, so stop sending and drain what the client still writes.
        std::error_code ec;
        c->socket.shutdown(tcp::socket::shutdown_send, ec);
        c->Arm(std::min(limits.idleTimeout, kLingerTime));
        std::size_t drained = 0;
        // Draining stops on any read error, end of stream included, when the linger deadline
        // closes the socket, or after kMaxDrainBytes.
        while (!ec && c->socket.is_open() && drained < kMaxDrainBytes) {
            drained += co_await c->socket.async_read_some(asio::buffer(chunk.data(), chunk.size()),
                                                          asio::redirect_error(use_awaitable, ec));
        }
    } catch (const std::exception&) {
        // Out of memory or a similar failure ends this connection only.
    }
    // Every path ends here; Unregister does nothing when Stop or an eviction already removed the
    // connection.
    c->Close();
    Unregister(c.get());
}

}  // namespace tarnix::server
