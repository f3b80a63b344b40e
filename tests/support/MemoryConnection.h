// SPDX-License-Identifier: MIT
// In-memory twin of the server connection: the test plays the server. It raises the
// connection events on request, delivers frame bodies and keeps every written frame.
#pragma once

#include <string>
#include <vector>

#include "platform/ServerConnection.h"

namespace tarnix {

class MemoryConnection final : public ServerConnection {
    Q_OBJECT

public:
    using ServerConnection::ServerConnection;

    // Activation only records the request; the test decides when the connect finishes.
    void SetActive(bool active) override;
    bool Active() const override { return active_; }
    bool Write(std::string_view frame) override;
    QString LocalAddress() const override { return localAddress; }

    // Server side.
    void FinishConnect();  // Lookup, Connecting, then Connected
    void Drop();           // the server closed the connection
    // One socket read carrying one body, or several.
    void Deliver(const std::string& body) { DeliverRead({body}); }
    void DeliverRead(const std::vector<std::string>& bodies);
    // Every command text the client sent, unwrapped, one entry per write.
    std::vector<std::string> SentTexts() const;
    // Every command of every write, in order.
    std::vector<std::string> SentCommandNames() const;

    std::vector<std::string> frames;
    int activateRequests = 0;
    QString localAddress;

private:
    bool active_ = false;
};

}  // namespace tarnix
