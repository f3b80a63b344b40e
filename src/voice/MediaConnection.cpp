// SPDX-License-Identifier: MIT
#include "voice/MediaConnection.h"

#include <QTcpSocket>

#include "client/UiThread.h"

namespace tarnix {

MediaConnection::MediaConnection(std::size_t maxPayload, QObject* parent)
    : QObject(parent), reader_(maxPayload) {}

void MediaConnection::ScheduleRead() {
    if (passScheduled_) return;
    passScheduled_ = true;
    QMetaObject::invokeMethod(this, &MediaConnection::ReadPass, Qt::QueuedConnection);
}

void MediaConnection::ReadNow() { ReadPass(); }

void MediaConnection::ResetReading() {
    reader_.Reset();
    unread_.clear();
    badHeaders_ = 0;
    reading_ = true;
}

void MediaConnection::ReadPass() {
    AssertUiThread();
    // Cleared first: bytes that arrive while a slot below runs a nested loop schedule a pass
    // of their own, which that loop runs; it takes payloads from the same queue, in order.
    passScheduled_ = false;
    for (;;) {
        if (!reading_) {
            unread_.clear();
            return;
        }
        if (unread_.empty()) {
            const std::string bytes = TakeBytes();
            if (bytes.empty()) return;
            const auto result = reader_.Feed(bytes, [this](std::string_view p) {
                unread_.emplace_back(p);
                return true;
            });
            if (result.badHeader) ++badHeaders_;
            continue;
        }
        const std::string payload = std::move(unread_.front());
        unread_.pop_front();
        emit Payload(payload);
    }
}

TcpMediaConnection::TcpMediaConnection(std::size_t maxPayload, QObject* parent)
    : MediaConnection(maxPayload, parent), socket_(new QTcpSocket(this)) {
    connect(socket_, &QTcpSocket::connected, this, [this] {
        if (!closing_) emit Connected();
    });
    connect(socket_, &QIODevice::readyRead, this, [this] { ScheduleRead(); });
    connect(socket_, &QAbstractSocket::stateChanged, this, &TcpMediaConnection::onStateChanged);
    // Voice is small packets that should leave at once.
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

TcpMediaConnection::~TcpMediaConnection() {
    // No signals from a half-destroyed object.
    socket_->disconnect(this);
    socket_->abort();
}

void TcpMediaConnection::Open(const QString& host, quint16 port) {
    AssertUiThread();
    if (active_) return;
    active_ = true;
    closing_ = false;
    ResetReading();
    socket_->connectToHost(host, port);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void TcpMediaConnection::Close() {
    AssertUiThread();
    if (!active_ || closing_) return;
    closing_ = true;
    StopReading();
    if (socket_->state() == QAbstractSocket::ConnectedState)
        socket_->disconnectFromHost();  // after the pending writes
    else
        socket_->abort();
}

bool TcpMediaConnection::IsConnected() const {
    return active_ && !closing_ && socket_->state() == QAbstractSocket::ConnectedState;
}

bool TcpMediaConnection::Write(std::string_view bytes) {
    AssertUiThread();
    if (!IsConnected() || bytes.empty()) return false;
    return socket_->write(bytes.data(), static_cast<qint64>(bytes.size())) ==
           static_cast<qint64>(bytes.size());
}

std::string TcpMediaConnection::TakeBytes() {
    const QByteArray data = socket_->readAll();
    return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

void TcpMediaConnection::onStateChanged() {
    if (socket_->state() != QAbstractSocket::UnconnectedState || !active_) return;
    // What the peer sent before it closed is delivered first.
    if (!closing_) ReadNow();
    active_ = false;
    closing_ = false;
    emit Closed();
}

}  // namespace tarnix
