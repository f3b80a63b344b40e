// SPDX-License-Identifier: MIT
#include "client/ComClient.h"

#include <QTcpSocket>
#include <vector>

#include "client/UiThread.h"

namespace tarnix {

TComClient::TComClient(QObject* parent) : ServerConnection(parent), socket_(new QTcpSocket(this)) {
    connect(socket_, &QAbstractSocket::stateChanged, this, &TComClient::onStateChanged);
    connect(socket_, &QAbstractSocket::connected, this, &TComClient::onConnected);
    connect(socket_, &QAbstractSocket::disconnected, this, &TComClient::onDisconnected);
    connect(socket_, &QIODevice::readyRead, this, &TComClient::onReadyRead);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &TComClient::onErrorOccurred);
}

TComClient::~TComClient() {
    // Closing during destruction must not reach handlers of a half-destroyed owner.
    socket_->disconnect(this);
    socket_->abort();
}

void TComClient::SetActive(bool active) {
    AssertUiThread();
    if (active) {
        if (socket_->state() != QAbstractSocket::UnconnectedState) return;
        frames_.Reset();
        socket_->connectToHost(Host(), Port());
    } else {
        socket_->abort();
    }
}

bool TComClient::Write(std::string_view frame) {
    AssertUiThread();
    if (!active_ || socket_->state() != QAbstractSocket::ConnectedState) return false;
    return socket_->write(frame.data(), static_cast<qint64>(frame.size())) ==
           static_cast<qint64>(frame.size());
}

QString TComClient::LocalAddress() const {
    if (socket_->state() != QAbstractSocket::ConnectedState) return {};
    return socket_->localAddress().toString();
}

void TComClient::onStateChanged(QAbstractSocket::SocketState state) {
    if (state == QAbstractSocket::HostLookupState)
        emit Lookup();
    else if (state == QAbstractSocket::ConnectingState)
        emit Connecting();
}

void TComClient::onConnected() {
    active_ = true;
    emit Connected();
}

void TComClient::onDisconnected() {
    active_ = false;
    frames_.Reset();
    emit Disconnected();
}

void TComClient::onReadyRead() {
    // Reads stay in order even when a handler below opens a nested event loop: the
    // bodies of this read are cut first, and the reassembler is clean before any runs.
    std::vector<std::string> bodies;
    while (socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->readAll();
        frames_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                     bodies);
    }
    if (bodies.empty()) return;
    emit ReadBegin();
    for (const std::string& body : bodies) {
        if (!active_) break;
        emit Read(body);
    }
    emit ReadEnd();
}

void TComClient::onErrorOccurred(QAbstractSocket::SocketError) {
    // No message and no exception: a lost connection is reported through Disconnected.
    if (socket_->state() == QAbstractSocket::ConnectedState) socket_->abort();
    emit Error();
}

}  // namespace tarnix
