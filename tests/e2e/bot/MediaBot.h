// SPDX-License-Identifier: MIT
// A raw media connection to a relay port, as the client's voice and video paths use it: the
// handshake, then media packets both ways, and on the video port the subscriptions.
// Blocking, for end-to-end tests and load benchmarks.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bot/BotSocket.h"
#include "voice/MediaStream.h"

namespace tarnix::testbot {

class MediaBot {
public:
    MediaBot();
    MediaBot(const MediaBot&) = delete;
    MediaBot& operator=(const MediaBot&) = delete;

    // from: the local address to connect from (any of 127.0.0.0/8); empty: the system's.
    // receiveBuffer: the socket's receive buffer in bytes (0: the system's).
    bool Connect(std::uint16_t port, const std::string& from = "", int receiveBuffer = 0);
    // The voice relay's handshake.
    bool Handshake(const MediaHandshake& handshake,
                   const std::string& accessCode = DefaultMediaAccessCode());
    // The video relay's handshake, and its subscriptions to a publisher's pictures.
    bool VideoHandshake(const MediaHandshake& handshake,
                        const std::string& accessCode = DefaultMediaAccessCode());
    bool Subscribe(const std::string& publisher, bool on,
                   const std::string& accessCode = DefaultMediaAccessCode());
    bool SendPayload(std::string_view payload) { return SendRaw(MediaPacket(payload)); }
    bool SendRaw(std::string_view bytes) { return socket_.Send(bytes); }
    void Disconnect();

    // Waits up to timeout until count payloads have arrived (or the connection closed) and
    // takes them all.
    std::vector<std::string> Receive(std::size_t count,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // True once the relay has closed the connection (waits up to timeout). Payloads that
    // arrive meanwhile are kept for Receive.
    bool WaitClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    bool Closed() const { return socket_.PeerClosed(); }

private:
    bool ReadOnce(std::chrono::milliseconds timeout);

    BotSocket socket_;
    MediaStreamReader reader_;
    std::vector<std::string> received_;
};

}  // namespace tarnix::testbot
