// SPDX-License-Identifier: MIT
#include "bot/MediaBot.h"

#include <utility>

#include "video/VideoControl.h"

namespace tarnix::testbot {

MediaBot::MediaBot() : reader_(kMaxMediaPayload) {}

bool MediaBot::Connect(std::uint16_t port, const std::string& from, int receiveBuffer) {
    Disconnect();
    // The host is always loopback; only the source address and buffer size vary.
    return socket_.Connect(port, "127.0.0.1", from, receiveBuffer);
}

bool MediaBot::Handshake(const MediaHandshake& handshake, const std::string& accessCode) {
    return SendRaw(EncodeMediaHandshake(accessCode, handshake));
}

bool MediaBot::VideoHandshake(const MediaHandshake& handshake, const std::string& accessCode) {
    return SendRaw(EncodeVideoHandshake(accessCode, handshake));
}

bool MediaBot::Subscribe(const std::string& publisher, bool on, const std::string& accessCode) {
    return SendRaw(EncodeVideoSubscription(accessCode, {publisher, on}));
}

void MediaBot::Disconnect() {
    socket_.Close();
    // Without this reset, a partial packet from the old connection would be joined to the new
    // one's bytes.
    reader_.Reset();
    received_.clear();
}

bool MediaBot::ReadOnce(std::chrono::milliseconds timeout) {
    return socket_.ReadOnce(timeout, [this](std::string_view bytes) {
        // Each complete payload is kept; the callback always returns true.
        reader_.Feed(bytes, [this](std::string_view payload) {
            received_.emplace_back(payload);
            return true;
        });
    });
}

std::vector<std::string> MediaBot::Receive(std::size_t count, std::chrono::milliseconds timeout) {
    // At least one look, even when less than a millisecond is left: what has already
    // arrived is read without waiting.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // With timeout 0 this still makes one ReadOnce with a zero poll. The loop also stops on close,
    // so fewer than count payloads may come back.
    for (bool first = true;
         received_.size() < count && !Closed() && (first || TimeLeft(deadline).count() > 0);
         first = false)
        ReadOnce(TimeLeft(deadline));
    // Takes everything received, which may be more than count when one read completed several
    // payloads.
    return std::exchange(received_, {});
}

bool MediaBot::WaitClosed(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Same single first look as Receive, so an already-arrived close is seen with timeout 0.
    for (bool first = true; !Closed() && (first || TimeLeft(deadline).count() > 0); first = false)
        ReadOnce(TimeLeft(deadline));
    return Closed();
}

}  // namespace tarnix::testbot
