// SPDX-License-Identifier: MIT
#include "support/MemoryConnection.h"

#include "protocol/Envelope.h"
#include "protocol/pub.h"

namespace tarnix {

void MemoryConnection::SetActive(bool active) {
    if (active) {
        ++activateRequests;
        return;
    }
    if (active_) Drop();
}

bool MemoryConnection::Write(std::string_view frame) {
    if (!active_) return false;
    frames.emplace_back(frame);
    return true;
}

void MemoryConnection::DeliverRead(const std::vector<std::string>& bodies) {
    emit ReadBegin();
    for (const std::string& body : bodies) emit Read(body);
    emit ReadEnd();
}

void MemoryConnection::FinishConnect() {
    emit Lookup();
    emit Connecting();
    active_ = true;
    emit Connected();
}

void MemoryConnection::Drop() {
    if (!active_) return;
    active_ = false;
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
    for (std::string text : SentTexts()) {
        Command c;
        while (SplitCommand(text, c)) out.push_back(c.name);
    }
    return out;
}

}  // namespace tarnix
