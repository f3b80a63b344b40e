// SPDX-License-Identifier: MIT
// One media connection of the client (the voice relay; the video relay uses the same kind):
// raw bytes over TCP, no frame, no envelope. It connects, says when it is up and when it has
// ended, writes one packet per write, and cuts what arrives into payloads with its
// MediaStreamReader. TcpMediaConnection is the real one over QTcpSocket; tests use the twin
// MemoryMediaConnection (tests/support). UI thread only.
//
// Reading follows the rule of the server connection (platform/ServerConnection.h): the
// socket's readyRead only schedules a read pass, the pass runs from the event loop and
// delivers payloads one at a time from one queue, so a slot that runs a nested event loop
// neither sees a second delivery inside itself nor puts payloads out of order.
#pragma once

#include <QObject>
#include <QString>
#include <deque>
#include <string>
#include <string_view>

#include "voice/MediaStream.h"

class QTcpSocket;

namespace tarnix {

class MediaConnection : public QObject {
    Q_OBJECT

public:
    // maxPayload: the reader's cap (kMaxVoicePayload on the voice connection).
    explicit MediaConnection(std::size_t maxPayload, QObject* parent = nullptr);
    ~MediaConnection() override = default;

    // Starts connecting; does nothing while active.
    virtual void Open(const QString& host, quint16 port) = 0;
    // Ends the connection once what was written has gone out (a connect under way is
    // abandoned). Closed follows when it has ended; nothing is delivered after this call.
    virtual void Close() = 0;
    // Connecting, connected or closing: from Open until Closed.
    virtual bool Active() const = 0;
    // Connected and not closing: writes go out.
    virtual bool IsConnected() const = 0;
    // One whole packet (or handshake) in one write; false, and nothing written, when not
    // connected.
    virtual bool Write(std::string_view bytes) = 0;

    // Headers the reader took as bad since the connection was opened.
    int BadHeaders() const { return badHeaders_; }

signals:
    void Connected();
    // The connection ended: closed by either side, or the connect failed. Once per Open.
    void Closed();
    // One whole payload, in arrival order.
    void Payload(const std::string& payload);

protected:
    // The transport has data (readyRead): schedules a read pass from the event loop.
    void ScheduleRead();
    // Delivers at once what the transport still holds (the peer closed: what it sent before
    // is handled before Closed).
    void ReadNow();
    // A new connection: the reader starts afresh, nothing undelivered is kept.
    void ResetReading();
    // Close: nothing more is delivered until the next Open.
    void StopReading() { reading_ = false; }
    // Every byte that arrived since the last call.
    virtual std::string TakeBytes() = 0;

private:
    void ReadPass();

    MediaStreamReader reader_;
    std::deque<std::string> unread_;
    bool passScheduled_ = false;
    bool reading_ = true;  // false from Close until the next Open
    int badHeaders_ = 0;
};

// The real media connection.
class TcpMediaConnection final : public MediaConnection {
    Q_OBJECT

public:
    explicit TcpMediaConnection(std::size_t maxPayload, QObject* parent = nullptr);
    ~TcpMediaConnection() override;

    void Open(const QString& host, quint16 port) override;
    void Close() override;
    bool Active() const override { return active_; }
    bool IsConnected() const override;
    bool Write(std::string_view bytes) override;

private:
    std::string TakeBytes() override;
    void onStateChanged();

    QTcpSocket* socket_;
    bool active_ = false;
    bool closing_ = false;
};

}  // namespace tarnix
