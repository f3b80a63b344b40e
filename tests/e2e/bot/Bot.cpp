// SPDX-License-Identifier: MIT
#include "bot/Bot.h"

namespace tarnix::testbot {

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

Bot::Bot(EnvelopeConstants constants) : constants_(constants), frames_(9999999) {}

Bot::~Bot() { Disconnect(); }

bool Bot::Connect(std::uint16_t port, const std::string& host, const std::string& from) {
    // Drop the previous connection and any commands still queued from it before opening a new one,
    // so a wait after reconnecting never matches a reply meant for the old socket.
    Disconnect();
    if (!socket_.Connect(port, host, from)) return false;
    // Reset the reassembler here rather than in Disconnect, so bytes of a half-received frame from
    // an earlier connection are never joined to the first frame of this one.
    frames_.Reset();
    return true;
}

void Bot::Disconnect() {
    socket_.Close();
    // Only the queue is cleared here; the frame reassembler is reset by the next Connect.
    pending_.clear();
}

bool Bot::SendRaw(std::string_view bytes) { return socket_.Send(bytes); }

void Bot::SetSendTimeout(std::chrono::milliseconds timeout) { socket_.SetSendTimeout(timeout); }

bool Bot::SendText(std::string_view commandText) {
    return SendRaw(WrapEnvelope(commandText, constants_));
}

bool Bot::Send(std::string_view name, std::initializer_list<std::string_view> fields) {
    return SendText(BuildCommand(name, fields));
}

void Bot::Queue(std::string_view text) {
    std::size_t pos = 0;
    Command command;
    // SplitCommandAt takes one command per call, moving pos forward, until it reports that the
    // text holds no more.
    while (SplitCommandAt(text, pos, command)) {
        // Every keep-alive is counted. When answering is on, it is answered with nick_ (still
        // empty before a successful Login) and never queued, so WaitFor and Collect never see it.
        // When answering is off, it falls through and is queued like any other command.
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
    // One read may hold part of a frame or several frames. frames_ keeps the incomplete rest, and
    // only complete bodies are decoded and queued, in arrival order.
    return socket_.ReadOnce(timeout, [this](std::string_view bytes) {
        std::vector<std::string> bodies;
        frames_.Feed(bytes, bodies);
        for (const std::string& body : bodies) Queue(DecodeFrameBody(body, constants_));
    });
}

std::optional<Command> Bot::WaitFor(const std::function<bool(const Command&)>& match,
                                    std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::size_t checked = 0;
    for (;;) {
        // checked survives across reads, so each queued command is tested once: after a read, only
        // the newly queued ones are tried. The match is removed and the others keep their order
        // for later calls.
        for (; checked < pending_.size(); ++checked) {
            if (match(pending_[checked])) {
                Command found = std::move(pending_[checked]);
                pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(checked));
                return found;
            }
        }
        // The queue is scanned before this check, so a match already queued is returned even after
        // a close or with a zero timeout.
        if (socket_.PeerClosed() || Clock::now() >= deadline) return std::nullopt;
        // A timed-out read only loops back here, where the deadline then ends the wait.
        ReadOnce(TimeLeft(deadline));
    }
}

std::optional<Command> Bot::WaitFor(std::string_view name, std::chrono::milliseconds timeout) {
    return WaitFor([&](const Command& c) { return c.name == name; }, timeout);
}

std::vector<Command> Bot::Collect(std::chrono::milliseconds window) {
    // Keep-alives that arrive during the window are still answered. The result holds older queued
    // commands first, then new ones.
    const auto deadline = Clock::now() + window;
    while (!socket_.PeerClosed() && Clock::now() < deadline) ReadOnce(TimeLeft(deadline));
    return TakePending();
}

std::vector<Command> Bot::TakePending() {
    std::vector<Command> out(pending_.begin(), pending_.end());
    pending_.clear();
    return out;
}

bool Bot::WaitClosed(std::chrono::milliseconds timeout) {
    // Returns true at once when the close was already seen; commands read while waiting stay
    // queued.
    const auto deadline = Clock::now() + timeout;
    while (!socket_.PeerClosed() && Clock::now() < deadline) ReadOnce(TimeLeft(deadline));
    return socket_.PeerClosed();
}

bool Bot::Register(const std::string& nick, const std::string& password, const std::string& country,
                   const std::string& gender, const std::string& age, const std::string& email) {
    // If the send fails, no RNewUser arrives, and the result is false after WaitFor's default 5 s
    // at most.
    Send(cmd::NewUser{nick, password, country, gender, age, "00-1A-2B-3C-4D-5E", email});
    auto reply = WaitFor<cmd::RNewUser>();
    return reply && reply->result == "OK";
}

std::optional<cmd::RLogin> Bot::Login(const std::string& nick, const std::string& password,
                                      const std::string& mac) {
    Send(cmd::Login{nick, password, mac});
    auto reply = WaitFor<cmd::RLogin>();
    if (reply && reply->result == "OK") {
        // The stored nickname comes from the reply, not from the argument, so Nick() and the
        // keep-alive answers use the server's form of it.
        nick_ = reply->nickname;
        userId_ = reply->userId;
    }
    return reply;
}

bool Bot::LoginOk(const std::string& nick, const std::string& password) {
    // A rejected login leaves the stored nickname and user ID as they were.
    auto reply = Login(nick, password);
    return reply && reply->result == "OK";
}

}  // namespace tarnix::testbot
