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
    // Only schedules: reading and handling run from the event loop (ServerConnection).
    connect(socket_, &QIODevice::readyRead, this, [this] { ScheduleRead(); });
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
        connectStarted_ = true;
        socket_->connectToHost(Host(), Port());
    } else {
        // Closed by this end: what has not been handled yet is not wanted any more.
        connectStarted_ = false;
        DropUnread();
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
    else if (state == QAbstractSocket::UnconnectedState && connectStarted_ && !active_) {
        connectStarted_ = false;
        emit ConnectFailed();
    }
}

void TComClient::onConnected() {
    // Commands are small and wanted at once; Qt already joins what one event loop turn
    // writes, so Nagle's wait for the server's (delayed) ACK would only add latency.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connectStarted_ = false;
    active_ = true;
    emit Connected();
}

void TComClient::onDisconnected() {
    // What the server sent before it closed (a CloseUser, say) comes before the disconnect.
    ReadNow();
    active_ = false;
    frames_.Reset();
    DropUnread();
    emit Disconnected();
}

void TComClient::TakeBodies(std::vector<std::string>& out) {
    while (socket_->bytesAvailable() > 0) {
        const QByteArray bytes = socket_->readAll();
        frames_.Feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                     out);
    }
}

void TComClient::onErrorOccurred(QAbstractSocket::SocketError) {
    // No message and no exception: a lost connection is reported through Disconnected.
    if (socket_->state() == QAbstractSocket::ConnectedState) socket_->abort();
    emit Error();
}

}  // namespace tarnix
