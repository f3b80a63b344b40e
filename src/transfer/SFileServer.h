// SPDX-License-Identifier: MIT
// TSFileServer: the receiving end of a direct file transfer. Listens on Port; each
// accepted connection gets its own receiving record that reads the From and File frames,
// answers SRReady, takes exactly the announced number of bytes with a POK after every
// 32768, and ends with EndOK and GetFile. Owned by its message window; UI thread only.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QTcpServer;
class QTcpSocket;

namespace tarnix {

class TransferReceiver;

class TSFileServer : public QObject {
    Q_OBJECT

public:
    explicit TSFileServer(QObject* parent = nullptr);
    ~TSFileServer() override;

    // Closes the listening socket, takes the port and listens again. False when the port
    // cannot be opened (then TCPError is raised too).
    bool SetPort(quint16 port);
    // The same on the first free one of count ports from first (0: one the system picks).
    bool ListenFrom(quint16 first, int count);
    // The file name of the accepted offer: a sender that names another file in its File
    // frame is dropped as a failed transfer. Unset: any name.
    std::optional<std::string> ExpectedFileName;
    quint16 Port() const { return port_; }
    bool Listening() const;
    // The port actually listened on (differs from Port() only for port 0).
    quint16 ListeningPort() const;
    // Stops listening and drops every connection without raising any event.
    void Stop();

signals:
    void GetFile(const QByteArray& data, const QString& fileName, const QString& senderName);
    void GetPacket(int percent, qint64 received, qint64 total);
    void TCPConnect();
    void TCPError();

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onSocketGone(QTcpSocket* socket);
    void Drop(QTcpSocket* socket);

    QTcpServer* server_ = nullptr;
    quint16 port_ = 0;
    std::map<QTcpSocket*, std::unique_ptr<TransferReceiver>> records_;
};

}  // namespace tarnix
