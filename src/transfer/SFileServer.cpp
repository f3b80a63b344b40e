// SPDX-License-Identifier: MIT
#include "transfer/SFileServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include "transfer/FileTransfer.h"

namespace tarnix {

TSFileServer::TSFileServer(QObject* parent) : QObject(parent) {
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, &TSFileServer::onNewConnection);
}

TSFileServer::~TSFileServer() { Stop(); }

bool TSFileServer::SetPort(quint16 port) {
    // The requested port is stored even when listening on it fails.
    port_ = port;
    return ListenFrom(port, 1);
}

bool TSFileServer::ListenFrom(quint16 first, int count) {
    // The old listening socket is closed first, so a failed attempt leaves nothing listening;
    // connections already accepted stay open.
    server_->close();
    // first + i is computed as int and capped at 65535: first 65500 with count 100 tries 36 ports.
    for (int i = 0; i < count && first + i <= 65535; ++i) {
        const auto port = static_cast<quint16>(first + i);
        if (server_->listen(QHostAddress::Any, port)) {
            port_ = port;
            return true;
        }
        // Port 0 lets the system pick, so after a failure there is no point trying 1, 2 and on.
        if (first == 0) break;
    }
    // A failed ListenFrom leaves port_ at its earlier value.
    emit TCPError();
    return false;
}

bool TSFileServer::Listening() const { return server_->isListening(); }

quint16 TSFileServer::ListeningPort() const { return server_->serverPort(); }

void TSFileServer::Stop() {
    // Drop erases the record, so taking begin() each time empties the map without a dangling
    // iterator.
    server_->close();
    while (!records_.empty()) Drop(records_.begin()->first);
}

void TSFileServer::Drop(QTcpSocket* socket) {
    records_.erase(socket);
    // The socket's signals are cut before abort, so no handler runs for a record already erased.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void TSFileServer::onNewConnection() {
    // One newConnection may stand for several pending sockets, so all are taken.
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        records_.emplace(
            socket, std::make_unique<TransferReceiver>(DefaultMaxTransferSize, ExpectedFileName));
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { onSocketGone(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] { onSocketGone(socket); });
        emit TCPConnect();
    }
}

void TSFileServer::onReadyRead(QTcpSocket* socket) {
    auto it = records_.find(socket);
    if (it == records_.end()) return;
    TransferReceiver& record = *it->second;
    const QByteArray bytes = socket->readAll();
    const TransferReceiver::Step step =
        record.Feed(std::string_view(bytes.constData(), bytes.size()));
    if (step.failed) {
        Drop(socket);
        emit TCPError();
        return;
    }
    // The reply goes out before the completion check, so EndOK is written before the socket is
    // closed.
    if (!step.reply.empty())
        socket->write(step.reply.data(), static_cast<qint64>(step.reply.size()));
    if (step.complete) {
        const QByteArray data = QByteArray::fromStdString(record.TakeData());
        const QString fileName = QString::fromStdString(record.FileName());
        const QString sender = QString::fromStdString(record.SenderName());
        const qint64 total = static_cast<qint64>(record.Total());
        // EndOK goes out before the connection closes; nothing more is read from it. The
        // socket lives on its own until then, as the receiving end may go at once.
        records_.erase(it);
        socket->disconnect(this);
        // Without a parent the socket outlives this server if the server is deleted right after
        // GetFile, and it deletes itself on disconnected, or at once if it is already unconnected.
        socket->setParent(nullptr);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (socket->state() == QAbstractSocket::UnconnectedState) socket->deleteLater();
        // A final 100% GetPacket comes before GetFile, whatever percent the last progress step
        // showed.
        emit GetPacket(100, total, total);
        emit GetFile(data, fileName, sender);
        return;
    }
    if (step.progressed) {
        emit GetPacket(TransferPercent(record.Received(), record.Total()),
                       static_cast<qint64>(record.Received()), static_cast<qint64>(record.Total()));
    }
}

void TSFileServer::onSocketGone(QTcpSocket* socket) {
    // A connection that ends before the whole file arrived is a failed transfer.
    if (records_.find(socket) == records_.end()) return;
    Drop(socket);
    emit TCPError();
}

}  // namespace tarnix
