// SPDX-License-Identifier: MIT
// The client's connection to the chat server as the data module sees it: a host and port,
// an Active flag, events in the order lookup, connecting, connect, read..., disconnect,
// and one write per framed envelope. TComClient is the real one over QTcpSocket;
// MemoryConnection is the in-memory twin for tests. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>

namespace tarnix {

class ServerConnection : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~ServerConnection() override = default;

    // Where SetActive(true) connects to; stored until then.
    void SetHost(const QString& host) { host_ = host; }
    void SetPort(quint16 port) { port_ = port; }
    const QString& Host() const { return host_; }
    quint16 Port() const { return port_; }

    // true: look the host up and connect; false: close.
    virtual void SetActive(bool active) = 0;
    // The Active flag: set by the finished connect, cleared by the close.
    virtual bool Active() const = 0;

    // Writes one whole frame; false when the connection is not up.
    virtual bool Write(std::string_view frame) = 0;
    // The address this end of the connection has (what a peer reaches this client at);
    // empty while not connected.
    virtual QString LocalAddress() const = 0;

signals:
    void Lookup();
    void Connecting();
    void Connected();
    void Disconnected();
    // One complete frame body (header removed).
    void Read(const std::string& body);
    // Around the bodies of one read from the socket (none, one or many Read between).
    void ReadBegin();
    void ReadEnd();

private:
    QString host_;
    quint16 port_ = 0;
};

}  // namespace tarnix
