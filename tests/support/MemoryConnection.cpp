// SPDX-License-Identifier: MIT
#include "support/MemoryConnection.h"

#include <QCoreApplication>
#include <QEvent>

#include "protocol/Envelope.h"
#include "protocol/pub.h"

namespace tarnix {

// Passing true only counts the request in activateRequests and leaves the connection inactive
// until FinishConnect. Passing false tears down a live connection: unread bodies are dropped and
// the queue is cleared before Disconnected, so a later connection never sees them.
void MemoryConnection::SetActive(bool active) {
    if (active) {
        ++activateRequests;
        return;
    }
    // Deactivating a connection that is not active does nothing, so Disconnected fires at most
    // once for each connection.
    if (!active_) return;
    DropUnread();
    arrived_.clear();
    active_ = false;
    emit Disconnected();
}

bool MemoryConnection::Write(std::string_view frame) {
    // Writes while inactive are refused and not recorded, so frames holds only what was written
    // while connected.
    if (!active_) return false;
    frames.emplace_back(frame);
    return true;
}

void MemoryConnection::DeliverRead(const std::vector<std::string>& bodies) {
    arrived_.insert(arrived_.end(), bodies.begin(), bodies.end());
    // Qt raises readyRead once and not again until its slot has returned.
    if (!inReadyRead_) {
        // A delivery made by a handler that this scheduling runs only appends to arrived_ and
        // schedules nothing more, as with the real readyRead.
        inReadyRead_ = true;
        ScheduleRead();
        inReadyRead_ = false;
    }
    // What the event loop does next: run the scheduled read pass.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void MemoryConnection::TakeBodies(std::vector<std::string>& out) {
    // Every body that has arrived so far is handed over in order, and the queue is emptied so each
    // body is taken only once.
    out.insert(out.end(), arrived_.begin(), arrived_.end());
    arrived_.clear();
}

void MemoryConnection::FinishConnect() {
    emit Lookup();
    emit Connecting();
    // active_ is set before Connected, so slots on that signal can already Write.
    active_ = true;
    emit Connected();
}

void MemoryConnection::FailConnect() {
    emit Lookup();
    emit Connecting();
    emit ConnectFailed();
}

void MemoryConnection::Drop() {
    if (!active_) return;
    // The read pass runs while the connection is still active, before unread bodies are dropped
    // and Disconnected is emitted.
    ReadNow();
    active_ = false;
    DropUnread();
    emit Disconnected();
}

std::vector<std::string> MemoryConnection::SentTexts() const {
    std::vector<std::string> out;
    for (const std::string& f : frames)
        out.push_back(f.size() > FrameHeaderSize
                          ? DecodeFrameBody(std::string_view(f).substr(FrameHeaderSize))
                          : std::string());
    return out;
}

std::vector<std::string> MemoryConnection::SentCommandNames() const {
    std::vector<std::string> out;
    // text is a copy, so SplitCommand may consume it. Each successful split adds one name, until
    // it returns false.
    for (std::string text : SentTexts()) {
        Command c;
        while (SplitCommand(text, c)) out.push_back(c.name);
    }
    return out;
}

}  // namespace tarnix
