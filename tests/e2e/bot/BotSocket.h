// SPDX-License-Identifier: MIT
// The blocking TCP socket under every test bot: connect (from a chosen loopback address,
// with a chosen receive buffer), whole sends, and reads with a time-out handed to the bot's
// own decoder. Not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarnix::testbot {

class BotSocket {
public:
    BotSocket() = default;
    ~BotSocket() { Close(); }
    BotSocket(const BotSocket&) = delete;
    BotSocket& operator=(const BotSocket&) = delete;

    // from: the local address to connect from (any of 127.0.0.0/8); empty: the system's.
    // receiveBuffer: the socket's receive buffer in bytes (0: the system's).
    bool Connect(std::uint16_t port, const std::string& host = "127.0.0.1",
                 const std::string& from = "", int receiveBuffer = 0);
    void Close();
    bool Open() const { return fd_ >= 0; }
    // True once the peer closed the connection (seen by a read).
    bool PeerClosed() const { return peerClosed_; }

    // Sends all bytes; false when the socket is not open or the send failed.
    bool Send(std::string_view bytes);
    // A send that cannot go on for this long fails instead of blocking (0: block).
    void SetSendTimeout(std::chrono::milliseconds timeout);
    // Waits up to timeout for bytes and hands what one read got to onBytes. False when
    // nothing was read (time-out, or the peer closed).
    bool ReadOnce(std::chrono::milliseconds timeout,
                  const std::function<void(std::string_view bytes)>& onBytes);

private:
    int fd_ = -1;
    bool peerClosed_ = false;
};

// What is left of the time until deadline, never negative.
std::chrono::milliseconds TimeLeft(std::chrono::steady_clock::time_point deadline);

}  // namespace tarnix::testbot
