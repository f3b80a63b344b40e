// SPDX-License-Identifier: MIT
// In-memory twin of a media connection: the test plays the relay. It finishes or fails the
// connect on request, delivers raw reads and keeps every write. It keeps the real socket's
// rules: a read announces itself like readyRead, which is not raised again while its own
// announcement runs, and the payloads reach the client through the same read pass; writes
// go out in order; Close lets the writes still pending go out before the connection ends.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "voice/MediaConnection.h"

namespace tarnix {

class MemoryMediaConnection final : public MediaConnection {
    Q_OBJECT

public:
    explicit MemoryMediaConnection(std::size_t maxPayload = kMaxVoicePayload,
                                   QObject* parent = nullptr)
        : MediaConnection(maxPayload, parent) {}

    void Open(const QString& host, quint16 port) override;
    void Close() override;
    bool Active() const override { return state_ != State::Idle; }
    bool IsConnected() const override { return state_ == State::Connected; }
    bool Write(std::string_view bytes) override;

    // Relay side.
    void FinishConnect();
    void FailConnect();
    // The relay closed the connection: what it sent before is delivered, then Closed.
    void PeerClose();
    // One socket read; the event loop's read pass runs before this returns (also from inside
    // a slot's nested loop).
    void Deliver(std::string_view bytes);
    // Writes wait in pendingWrites while held (a slow network), and go on FlushWrites.
    void HoldWrites(bool hold);
    void FlushWrites();

    QString host;
    quint16 port = 0;
    int opens = 0;
    std::vector<std::string> written;        // what reached the relay, one entry per write
    std::vector<std::string> pendingWrites;  // written, not yet sent

private:
    enum class State { Idle, Connecting, Connected, Closing };
    std::string TakeBytes() override;
    void Finish();

    State state_ = State::Idle;
    bool hold_ = false;
    bool inReadyRead_ = false;
    std::string arrived_;
};

}  // namespace tarnix
