// SPDX-License-Identifier: MIT
#include "support/MemoryMediaConnection.h"

#include <QCoreApplication>
#include <QEvent>
#include <utility>

namespace tarnix {

// Opening while already active (connecting, connected or closing) is ignored. Otherwise the host
// and port are kept, opens is counted and leftover bytes are discarded, and the connection waits
// in Connecting for FinishConnect or FailConnect.
void MemoryMediaConnection::Open(const QString& h, quint16 p) {
    if (Active()) return;
    host = h;
    port = p;
    ++opens;
    arrived_.clear();
    ResetReading();
    state_ = State::Connecting;
}

void MemoryMediaConnection::Close() {
    // Closing an idle or already closing connection does nothing, so Closed is emitted once for
    // each connection.
    if (state_ == State::Idle || state_ == State::Closing) return;
    StopReading();
    arrived_.clear();
    // A connected socket with held writes goes to Closing, and FlushWrites ends it later. From
    // Connecting, pending writes are dropped and the connection closes at once.
    if (state_ == State::Connected && !pendingWrites.empty()) {
        state_ = State::Closing;  // ends once the pending writes are out
        return;
    }
    pendingWrites.clear();
    Finish();
}

bool MemoryMediaConnection::Write(std::string_view bytes) {
    // Empty writes are refused. Writes during Connecting or Closing are refused too.
    if (state_ != State::Connected || bytes.empty()) return false;
    pendingWrites.emplace_back(bytes);
    // Without a hold, each write goes straight through, so written keeps the order of the Write
    // calls.
    if (!hold_) FlushWrites();
    return true;
}

void MemoryMediaConnection::HoldWrites(bool hold) {
    hold_ = hold;
    if (!hold_) FlushWrites();
}

void MemoryMediaConnection::FlushWrites() {
    for (std::string& w : pendingWrites) written.push_back(std::move(w));
    pendingWrites.clear();
    // A close that was waiting for these writes ends here with Closed.
    if (state_ == State::Closing) Finish();
}

void MemoryMediaConnection::FinishConnect() {
    // This only acts from Connecting, so a call after Close or a second call is ignored.
    if (state_ != State::Connecting) return;
    state_ = State::Connected;
    emit Connected();
}

void MemoryMediaConnection::FailConnect() {
    if (state_ != State::Connecting) return;
    // A failed connect goes straight to Idle with Closed, and Connected is never emitted.
    Finish();
}

void MemoryMediaConnection::PeerClose() {
    if (state_ != State::Connected && state_ != State::Closing) return;
    // The read pass runs first so earlier bytes reach the client. Writes still pending never reach
    // the relay.
    ReadNow();
    pendingWrites.clear();
    Finish();
}

void MemoryMediaConnection::Deliver(std::string_view bytes) {
    // Bytes are dropped unless connected, including while Closing.
    if (state_ != State::Connected) return;
    arrived_ += bytes;
    // Qt raises readyRead once and not again until its slot has returned.
    if (!inReadyRead_) {
        inReadyRead_ = true;
        ScheduleRead();
        inReadyRead_ = false;
    }
    // What the event loop does next: run the scheduled read pass.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Everything received so far is returned, and arrived_ is left empty.
std::string MemoryMediaConnection::TakeBytes() { return std::exchange(arrived_, {}); }

void MemoryMediaConnection::Finish() {
    state_ = State::Idle;
    emit Closed();
}

}  // namespace tarnix
