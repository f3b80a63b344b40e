// SPDX-License-Identifier: MIT
// TComClient: the client's one connection to the chat server over QTcpSocket. Cuts the
// byte stream into frames and raises Read once per frame body, with its frame state
// already reset, so a handler that opens a modal box may safely see nested reads.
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
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);

    QTcpSocket* socket_;
    FrameReassembler frames_;
    bool active_ = false;
};

}  // namespace tarnix
