// SPDX-License-Identifier: MIT
#include "transfer/SFileClient.h"

#include <QFile>
#include <QFileInfo>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>

#include "transfer/FileTransfer.h"

namespace tarnix {

TSFileClient::TSFileClient(QObject* parent) : QObject(parent) {}

TSFileClient::~TSFileClient() { Stop(); }

void TSFileClient::Start() {
    // Start returns silently when FileName is empty, is not a regular file or cannot be opened,
    // and in those cases any running job goes on, because Stop comes only after the file has been
    // read in full.
    if (FileName.isEmpty() || !QFileInfo(FileName).isFile()) return;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray data = file.readAll();
    const std::string name = SentName.empty()
                                 ? QFile::encodeName(QFileInfo(FileName).fileName()).toStdString()
                                 : SentName;
    // Stop comes after the name is taken from FileName, since Stop does not touch these fields; it
    // raises generation_ so pauses of the previous job do nothing.
    Stop();
    job_ = std::make_unique<TransferSendJob>(data.toStdString(), name, From.toStdString());
    // Both fields are cleared, so a second Start without setting FileName again does nothing.
    FileName.clear();
    SentName.clear();

    socket_ = new QTcpSocket(this);
    // The socket ignores any application-wide proxy and connects straight to Address:Port.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::connected, this, &TSFileClient::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &TSFileClient::onReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &TSFileClient::onSocketGone);
    connect(socket_, &QTcpSocket::disconnected, this, &TSFileClient::onSocketGone);
    socket_->connectToHost(Address, Port);
}

void TSFileClient::Stop() {
    // Pauses already scheduled compare their captured generation with this one and skip their
    // write.
    ++generation_;
    job_.reset();
    if (socket_) {
        // socket_ is nulled and the socket's signals cut before abort, so the disconnected or
        // errorOccurred that abort may raise never reaches onSocketGone; deleteLater allows Stop
        // to run inside one of this socket's own signals.
        QTcpSocket* socket = socket_;
        socket_ = nullptr;
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

void TSFileClient::onConnected() {
    if (!job_) return;
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const std::string greeting = TransferSendJob::Greeting();
    socket_->write(greeting.data(), static_cast<qint64>(greeting.size()));
    const quint64 generation = generation_;
    QTimer::singleShot(HeaderPauseMs, this, [this, generation] {
        if (generation == generation_) SendHeader();
    });
}

void TSFileClient::SendHeader() {
    if (!job_ || !socket_) return;
    const std::string header = job_->Header();
    socket_->write(header.data(), static_cast<qint64>(header.size()));
    // TCPConnect is raised only once the header has gone out, not when the connection opens.
    emit TCPConnect();
}

void TSFileClient::onReadyRead() {
    if (!job_ || !socket_) return;
    const QByteArray bytes = socket_->readAll();
    const TransferSendJob::Step step =
        job_->Feed(std::string_view(bytes.constData(), bytes.size()));
    if (step.failed) {
        Fail();
        return;
    }
    if (step.finished) {
        // Chunks of the same read were answers to earlier acknowledgements: all sent already.
        Stop();
        emit Send();
        return;
    }
    // A read that neither fails, finishes nor asks for chunks needs no answer.
    if (step.chunks == 0) return;
    const quint64 generation = generation_;
    // Position and total are taken now, so the progress reported later matches the chunks
    // scheduled here even if further reads move the job on.
    const qint64 position = static_cast<qint64>(job_->Position());
    const qint64 total = static_cast<qint64>(job_->Total());
    QTimer::singleShot(AckPauseMs, this, [this, generation, data = step.toSend, position, total] {
        if (generation != generation_ || !socket_) return;
        socket_->write(data.data(), static_cast<qint64>(data.size()));
        emit PacketSend(TransferPercent(static_cast<std::uint64_t>(position),
                                        static_cast<std::uint64_t>(total)),
                        position, total);
    });
}

void TSFileClient::onSocketGone() {
    // Any end of the connection before EndOK is a failed transfer.
    if (!job_) return;
    // Fail calls Stop before raising TCPError, so a handler of TCPError finds the client idle and
    // may start a new job.
    Fail();
}

void TSFileClient::Fail() {
    Stop();
    emit TCPError();
}

}  // namespace tarnix
