// SPDX-License-Identifier: MIT
#include "bot/Bot.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

namespace tarnix::testbot {

namespace {
using Clock = std::chrono::steady_clock;

std::chrono::milliseconds Left(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() < 0 ? std::chrono::milliseconds(0) : left;
}
}  // namespace

Bot::Bot(EnvelopeConstants constants) : constants_(constants), frames_(9999999) {}

Bot::~Bot() { Disconnect(); }

bool Bot::Connect(std::uint16_t port, const std::string& host, const std::string& from) {
    Disconnect();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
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
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
        connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Disconnect();
        return false;
    }
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    closed_ = false;
    frames_.Reset();
    return true;
}

void Bot::Disconnect() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    closed_ = false;
    pending_.clear();
}

bool Bot::SendRaw(std::string_view bytes) {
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

void Bot::SetSendTimeout(std::chrono::milliseconds timeout) {
    if (fd_ < 0) return;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

bool Bot::SendText(std::string_view commandText) {
    return SendRaw(WrapEnvelope(commandText, constants_));
}

bool Bot::Send(std::string_view name, std::initializer_list<std::string_view> fields) {
    return SendText(BuildCommand(name, fields));
}

void Bot::Queue(std::string_view text) {
    std::size_t pos = 0;
    Command command;
    while (SplitCommandAt(text, pos, command)) {
        if (cmd::KeepAliveToClient keepAlive; cmd::Decode(command, keepAlive)) {
            ++keepAlivesSeen_;
            if (autoKeepAlive_) {
                Send(cmd::KeepAlive{nick_});
                continue;
            }
        }
        pending_.push_back(command);
    }
}

bool Bot::ReadOnce(std::chrono::milliseconds timeout) {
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
    std::vector<std::string> bodies;
    frames_.Feed(std::string_view(buf, static_cast<std::size_t>(n)), bodies);
    for (const std::string& body : bodies) Queue(DecodeFrameBody(body, constants_));
    return true;
}

std::optional<Command> Bot::WaitFor(const std::function<bool(const Command&)>& match,
                                    std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::size_t checked = 0;
    for (;;) {
        for (; checked < pending_.size(); ++checked) {
            if (match(pending_[checked])) {
                Command found = std::move(pending_[checked]);
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(checked));
                return found;
            }
        }
        if (closed_ || Clock::now() >= deadline) return std::nullopt;
        ReadOnce(Left(deadline));
    }
}

std::optional<Command> Bot::WaitFor(std::string_view name, std::chrono::milliseconds timeout) {
    return WaitFor([&](const Command& c) { return c.name == name; }, timeout);
}

std::vector<Command> Bot::Collect(std::chrono::milliseconds window) {
    const auto deadline = Clock::now() + window;
    while (!closed_ && Clock::now() < deadline) ReadOnce(Left(deadline));
    return TakePending();
}

std::vector<Command> Bot::TakePending() {
    std::vector<Command> out(pending_.begin(), pending_.end());
    pending_.clear();
    return out;
}

bool Bot::WaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!closed_ && Clock::now() < deadline) ReadOnce(Left(deadline));
    return closed_;
}

bool Bot::Register(const std::string& nick, const std::string& password, const std::string& country,
                   const std::string& gender, const std::string& age, const std::string& email) {
    Send(cmd::NewUser{nick, password, country, gender, age, "00-1A-2B-3C-4D-5E", email});
    auto reply = WaitFor<cmd::RNewUser>();
    return reply && reply->result == "OK";
}

std::optional<cmd::RLogin> Bot::Login(const std::string& nick, const std::string& password,
                                      const std::string& mac) {
    Send(cmd::Login{nick, password, mac});
    auto reply = WaitFor<cmd::RLogin>();
    if (reply && reply->result == "OK") {
        nick_ = reply->nickname;
        userId_ = reply->userId;
    }
    return reply;
}

bool Bot::LoginOk(const std::string& nick, const std::string& password) {
    auto reply = Login(nick, password);
    return reply && reply->result == "OK";
}

}  // namespace tarnix::testbot
