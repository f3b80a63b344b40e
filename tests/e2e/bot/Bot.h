// SPDX-License-Identifier: MIT
// A protocol bot: one blocking TCP connection to tarnixd that speaks the client's wire
// (frames, envelopes, typed commands) through tarnix_core. Received commands queue up; the
// Wait* calls take the first match and leave the rest for later calls.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bot/BotSocket.h"
#include "protocol/Envelope.h"
#include "protocol/FrameReassembler.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"

namespace tarnix::testbot {

using namespace std::chrono_literals;

class Bot {
public:
    explicit Bot(EnvelopeConstants constants = DefaultEnvelopeConstants());
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // from: the local address to connect from (any of 127.0.0.0/8 on loopback), so that
    // tests can act as several client addresses; empty lets the system choose.
    bool Connect(std::uint16_t port, const std::string& host = "127.0.0.1",
                 const std::string& from = "");
    void Disconnect();
    bool Connected() const { return socket_.Open() && !socket_.PeerClosed(); }

    // One transmission holding one command.
    template <class C>
    bool Send(const C& command) {
        return SendText(cmd::Encode(command));
    }
    // One transmission holding command text (several commands: cmd::Append).
    bool SendText(std::string_view commandText);
    // Bytes as they are, without frame or envelope.
    bool SendRaw(std::string_view bytes);
    // A send that cannot go on for this long fails instead of blocking (0: block).
    void SetSendTimeout(std::chrono::milliseconds timeout);

    // The first received command of type C (found by its name), or the first such that
    // matches, waiting up to timeout.
    template <class C>
    std::optional<C> WaitFor(std::chrono::milliseconds timeout = 5s) {
        return WaitFor<C>([](const C&) { return true; }, timeout);
    }
    template <class C>
    std::optional<C> WaitFor(const std::function<bool(const C&)>& match,
                             std::chrono::milliseconds timeout = 5s) {
        std::optional<C> found;
        WaitFor(
            [&](const Command& c) {
                C typed;
                if (!cmd::Decode(c, typed) || !match(typed)) return false;
                found = std::move(typed);
                return true;
            },
            timeout);
        return found;
    }
    // The first received command that matches, whatever its kind.
    std::optional<Command> WaitFor(const std::function<bool(const Command&)>& match,
                                   std::chrono::milliseconds timeout = 5s);
    // The first received command with this name.
    std::optional<Command> WaitFor(std::string_view name, std::chrono::milliseconds timeout = 5s);
    // One transmission holding one command spelt out by name and fields, for tests that
    // do not use the command structs.
    bool Send(std::string_view name, std::initializer_list<std::string_view> fields);
    // Everything that arrives within the window, plus what was already queued.
    std::vector<Command> Collect(std::chrono::milliseconds window);
    // Takes the queued commands without reading more.
    std::vector<Command> TakePending();
    // True once the server has closed the connection (waits up to timeout).
    bool WaitClosed(std::chrono::milliseconds timeout = 5s);

    // NewUser; true when RNewUser says "OK".
    bool Register(const std::string& nick, const std::string& password,
                  const std::string& country = "", const std::string& gender = "",
                  const std::string& age = "", const std::string& email = "");
    // Login; the RLogin reply whatever its result (empty on timeout or close).
    std::optional<cmd::RLogin> Login(const std::string& nick, const std::string& password,
                                     const std::string& mac = "00-1A-2B-3C-4D-5E");
    // Login that must succeed; also remembers the nickname and user ID.
    bool LoginOk(const std::string& nick, const std::string& password);

    const std::string& Nick() const { return nick_; }
    const std::string& UserId() const { return userId_; }
    // Answer the server's keep-alive `p` with the own nickname, as the client does
    // (default on). When off, `p` commands are queued like any other.
    void SetAutoKeepAlive(bool on) { autoKeepAlive_ = on; }
    int KeepAlivesSeen() const { return keepAlivesSeen_; }

private:
    // Reads once (up to timeout) and queues the commands of complete frames.
    // False when nothing could be read (timeout or closed).
    bool ReadOnce(std::chrono::milliseconds timeout);
    void Queue(std::string_view text);

    BotSocket socket_;
    EnvelopeConstants constants_;
    FrameReassembler frames_;
    std::deque<Command> pending_;
    std::string nick_, userId_;
    bool autoKeepAlive_ = true;
    int keepAlivesSeen_ = 0;
};

}  // namespace tarnix::testbot
