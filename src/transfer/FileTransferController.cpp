// SPDX-License-Identifier: MIT
#include "transfer/FileTransferController.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTcpSocket>

#include "client/Data.h"
#include "messages/MessageFormat.h"
#include "messages/WireText.h"
#include "platform/ServerConnection.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "transfer/SFileClient.h"
#include "transfer/SFileServer.h"

namespace tarnix {
namespace {

QString Latin(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// What the offer line of a clicked link contains: the link's target as the line writes it.
std::string OfferLineMark(const std::string& target) {
    std::string mark = EscapeHtml(target);
    for (char& c : mark)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return mark;
}

}  // namespace

FileTransferController::FileTransferController(QObject* parent) : QObject(parent) {
    client_ = new TSFileClient(this);
    server_ = new TSFileServer(this);
    connect(client_, &TSFileClient::PacketSend, this, &FileTransferController::onProgress);
    connect(client_, &TSFileClient::TCPConnect, this, &FileTransferController::ProgressHidden);
    connect(client_, &TSFileClient::TCPError, this, &FileTransferController::onFailed);
    connect(client_, &TSFileClient::Send, this, &FileTransferController::onSent);
    connect(server_, &TSFileServer::GetPacket, this, &FileTransferController::onProgress);
    connect(server_, &TSFileServer::TCPConnect, this, &FileTransferController::ProgressHidden);
    connect(server_, &TSFileServer::TCPError, this, &FileTransferController::onFailed);
    connect(server_, &TSFileServer::GetFile, this, &FileTransferController::onReceived);
}

FileTransferController::~FileTransferController() = default;

void FileTransferController::Stop() {
    client_->Stop();
    server_->Stop();
}

void FileTransferController::Offer(const QString& path, const std::string& peer) {
    if (!DM) return;
    // Letters the code page cannot carry in a field become "_", in the offer, the notice and
    // the File frame alike.
    const std::string name =
        DM->FromDisplay(SendableFileName(QFileInfo(path).fileName(), DM->Settings.Font.charset));
    client_->FileName = path;
    client_->SentName = name;
    const QChar separator =
        QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
    const std::string size = SizeText(static_cast<std::uint64_t>(QFileInfo(path).size()),
                                      separator.toLatin1() ? separator.toLatin1() : '.');
    if (DM->Connected())
        DM->SendCommand(cmd::Encode(cmd::PrivFile{
            .peer = peer, .sender = DM->Own.OwnName, .fileName = name, .size = size}));
    emit Notice(FileAttemptText(name, size));
}

void FileTransferController::Answer(bool accepted, const QString& address, quint16 port) {
    if (!accepted) {
        emit Notice(std::string(TransferRefusedText));
        emit StatusChanged(Latin(TransferRefusedText));
        return;
    }
    emit Notice(std::string(TransferProcessingText));
    emit StatusChanged(Latin(TransferEstablishedStatus));
    client_->Address = address;
    client_->Port = port;
    client_->Start();
}

void FileTransferController::Accept(const std::string& target, const QString& savePath) {
    if (!DM) return;
    const FileLink link = ParseFileLink(target);
    savePath_ = savePath;
    // A port that cannot be opened is reported as an aborted transfer.
    if (!server_->SetPort(DM->Servers.FilePort)) return;
    if (link.hasSender) {
        // The peer connects to the address this client reaches the server from.
        std::string address = DM->MainClient().LocalAddress().toStdString();
        if (address.empty()) address = "127.0.0.1";
        const std::string port = std::to_string(server_->ListeningPort());
        DM->SendCommand(cmd::Encode(cmd::RPrivFile{
            .result = "OK", .peer = link.sender, .address = address, .port = port}));
    }
    emit LinesObsolete(OfferLineMark(target));
    emit ProgressChanged(0, 0);
}

void FileTransferController::Refuse(const std::string& target, const std::string& peer) {
    if (!DM) return;
    if (ParseFileLink(target).hasSender)
        DM->SendCommand(cmd::Encode(cmd::RPrivFile{.result = "NO", .peer = peer}));
    emit LinesObsolete(OfferLineMark(target));
    Stop();
    emit ProgressHidden();
}

void FileTransferController::onProgress(int, qint64 done, qint64 total) {
    emit ProgressChanged(done, total);
    if (done >= total) emit ProgressHidden();
}

void FileTransferController::Finish(std::string_view notice) {
    emit LinesObsolete("SAVEFILE#");
    emit LinesObsolete("CANCELFILE#");
    emit Notice(std::string(notice));
}

void FileTransferController::onFailed() {
    Stop();
    emit ProgressHidden();
    Finish(TransferAbortedText);
    emit StatusChanged(QString());
}

void FileTransferController::onSent() {
    Finish(TransferDoneText);
    emit StatusChanged(QStringLiteral(" "));
    emit ProgressHidden();
    Stop();
}

void FileTransferController::onReceived(const QByteArray& data) {
    Stop();
    // Written under a temporary name and renamed into place only once complete, so a failed
    // write never leaves half a file under the chosen name.
    QSaveFile file(savePath_);
    const bool written = !savePath_.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.write(data) == data.size() && file.commit();
    Finish(written ? TransferDoneText : TransferAbortedText);
    emit StatusChanged(QString());
    emit ProgressHidden();
    savePath_.clear();
}

}  // namespace tarnix
