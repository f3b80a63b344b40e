// SPDX-License-Identifier: MIT
#include "bot/BotSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace tarnix::testbot {

// Clamped because poll treats a negative timeout as waiting forever. The cast truncates, so 0.9 ms
// left becomes 0 and the poll returns at once.
std::chrono::milliseconds TimeLeft(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() < 0 ? std::chrono::milliseconds(0) : left;
}

bool BotSocket::Connect(std::uint16_t port, const std::string& host, const std::string& from,
                        int receiveBuffer) {
    // Closing first frees any earlier descriptor and clears peerClosed_ for the new connection.
    Close();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    // Set before connect, since the receive buffer size bears on the TCP window agreed when the
    // connection opens. A failed setsockopt is ignored.
    if (receiveBuffer > 0)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // Binding with port 0 fixes only the source address; the system still picks the local port.
    if (!from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            Close();
            return false;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    int one = 1;
    // Disables Nagle's algorithm so small command sends leave at once instead of being held to
    // coalesce.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

void BotSocket::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    peerClosed_ = false;
}

bool BotSocket::Send(std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the test. The loop covers partial sends. With a send timeout set, an
        // expired send returns -1, and bytes already written stay sent.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void BotSocket::SetSendTimeout(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return;
    timeval tv{};
    // For example, 1500 ms gives 1 s and 500000 µs; 0 gives a zero timeval, meaning block.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool BotSocket::ReadOnce(std::chrono::milliseconds timeout,
                         const std::function<void(std::string_view bytes)>& onBytes) {
    if (fd_ < 0 || peerClosed_) return false;
    pollfd p{fd_, POLLIN, 0};
    // A poll timeout or error returns false without marking the peer closed, so later calls still
    // read.
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buf[65536];
    // At most 64 KiB per call; anything more waits for the next ReadOnce.
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    // Zero is an orderly close. Errors other than EINTR are treated as a close too, and from then
    // on ReadOnce returns false without polling.
    if (n <= 0) {
        if (n < 0 && errno == EINTR) return true;
        peerClosed_ = true;
        return false;
    }
    onBytes(std::string_view(buf, static_cast<std::size_t>(n)));
    return true;
}

}  // namespace tarnix::testbot
