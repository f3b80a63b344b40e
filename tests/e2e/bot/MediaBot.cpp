// SPDX-License-Identifier: MIT
#include "bot/MediaBot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace tarnix::testbot {

namespace {
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? std::chrono::milliseconds(0) : left;
}
}  // namespace

MediaBot::MediaBot() : reader_(kMaxMediaPayload) {}

MediaBot::~MediaBot() { Disconnect(); }

bool MediaBot::Connect(std::uint16_t port, const std::string& from, int receiveBuffer) {
    Disconnect();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (receiveBuffer > 0)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (!from.empty()) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        if (inet_pton(AF_INET, from.c_str(), &local.sin_addr) != 1 ||
            bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            Disconnect();
            return false;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Disconnect();
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
}

bool MediaBot::Handshake(const MediaHandshake& handshake, const std::string& accessCode) {
    return SendRaw(EncodeMediaHandshake(accessCode, handshake));
}

bool MediaBot::SendRaw(std::string_view bytes) {
    if (fd_ < 0) return false;
    while (!bytes.empty()) {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void MediaBot::Disconnect() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    closed_ = false;
    reader_.Reset();
    received_.clear();
}

bool MediaBot::ReadOnce(std::chrono::milliseconds timeout) {
    if (fd_ < 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
    char buf[65536];
    const ssize_t n = recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
        if (n < 0 && errno == EINTR) return true;
        closed_ = true;
        return false;
    }
    reader_.Feed(std::string_view(buf, static_cast<std::size_t>(n)),
                 [this](std::string_view payload) {
                     received_.emplace_back(payload);
                     return true;
                 });
    return true;
}

std::vector<std::string> MediaBot::Receive(std::size_t count, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (received_.size() < count && !closed_ && Left(deadline).count() > 0)
        ReadOnce(Left(deadline));
    return std::exchange(received_, {});
}

bool MediaBot::WaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!closed_ && Left(deadline).count() > 0) ReadOnce(Left(deadline));
    return closed_;
}

}  // namespace tarnix::testbot
