// SPDX-License-Identifier: MIT
// In-memory twin of the server connection: the test plays the server. It raises the
// connection events on request, delivers frame bodies and keeps every written frame.
// Reads follow the real socket's rule: a delivery announces itself like readyRead, which is
// not raised again while its own announcement runs, and the bodies reach the client through
// the same read pass as on the real connection.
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
    void FailConnect();    // Lookup, Connecting, then ConnectFailed (server down)
    void Drop();           // the server closed the connection
    // One socket read carrying one body, or several. The event loop's read pass runs before
    // these return (also when called from inside a handler's nested loop), so a test sees
    // the client's reaction at once.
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
    void TakeBodies(std::vector<std::string>& out) override;

    bool active_ = false;
    bool inReadyRead_ = false;
    std::vector<std::string> arrived_;
};

}  // namespace tarnix
