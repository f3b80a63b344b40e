// SPDX-License-Identifier: MIT
// The client's connection to the chat server as the data module sees it: a host and port,
// an Active flag, events in the order lookup, connecting, connect, read..., disconnect,
// and one write per framed envelope. TComClient is the real one over QTcpSocket;
// MemoryConnection is the in-memory twin for tests. UI thread only.
//
// Reading: a handler of Read may open a modal box, which runs a nested event loop for as
// long as the user leaves it open. Qt does not emit readyRead again while its slot is
// running, so the slot only schedules a read pass; the pass runs from the event loop and
// delivers bodies until nothing is left. A box opened by one body therefore does not hold
// up the next: the nested loop runs another pass, and bodies keep their order because
// every pass takes them from the same queue.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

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
    // A connect that was started ended without a connection (host not found, refused).
    void ConnectFailed();
    void Disconnected();
    // One complete frame body (header removed).
    void Read(const std::string& body);
    // Around the bodies of one read pass (none, one or many Read between).
    void ReadBegin();
    void ReadEnd();

protected:
    // The transport has data (Qt's readyRead): schedules a read pass from the event loop.
    void ScheduleRead();
    // Delivers at once every whole body the transport still holds (the peer closed the
    // connection: what it sent before closing is handled before the disconnect).
    void ReadNow();
    // Forgets the bodies not yet delivered (this end closes the connection).
    void DropUnread();
    // The whole bodies that have arrived since the last call, in order.
    virtual void TakeBodies(std::vector<std::string>& out) = 0;

private:
    void ReadPass();

    QString host_;
    quint16 port_ = 0;
    std::deque<std::string> unread_;
    bool passScheduled_ = false;
};

}  // namespace tarnix
