// SPDX-License-Identifier: MIT
// TComClient: the client's one connection to the chat server over QTcpSocket. Cuts the
// byte stream into frames and raises Read once per frame body from a read pass that the
// event loop runs (ServerConnection), so reads go on while a handler's modal box is open.
// Senders write whole frames with Write. Owned by TDM; UI thread only.
#pragma once

#include <QAbstractSocket>

#include "platform/ServerConnection.h"
#include "protocol/FrameReassembler.h"

class QTcpSocket;

namespace tarnix {

class TComClient final : public ServerConnection {
    Q_OBJECT

public:
    explicit TComClient(QObject* parent = nullptr);
    ~TComClient() override;

    void SetActive(bool active) override;
    bool Active() const override { return active_; }
    bool Write(std::string_view frame) override;
    QString LocalAddress() const override;

    // The socket's connection object; tests and the e2e harness look at its state.
    QTcpSocket* Socket() const { return socket_; }

signals:
    // A socket error occurred (left unconnected by TDM: a lost connection shows as Disconnected).
    void Error();

private:
    void onStateChanged(QAbstractSocket::SocketState state);
    void onConnected();
    void onDisconnected();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void TakeBodies(std::vector<std::string>& out) override;

    QTcpSocket* socket_;
    FrameReassembler frames_;
    bool active_ = false;
    bool connectStarted_ = false;  // a connect is under way: its failure is reported
};

}  // namespace tarnix
