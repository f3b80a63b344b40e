// SPDX-License-Identifier: MIT
#include "transfer/FileTransferController.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTcpSocket>
#include <algorithm>
#include <iterator>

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

// What the offer line of a clicked link contains: the link's target as the line writes it,
// up to its closing quote, so that "a.txt" does not also take the line of "a.txt.bak".
std::string OfferLineMark(const std::string& target) {
    std::string mark = EscapeHtml(target) + "\"";
    for (char& c : mark)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return mark;
}

}  // namespace

FileTransferController::FileTransferController(TDM& dm, QObject* parent)
    : QObject(parent), dm_(dm) {}

FileTransferController::~FileTransferController() { Stop(); }

void FileTransferController::Stop() {
    while (!sending_.empty()) Drop(sending_.front());
    while (!receiving_.empty()) Drop(receiving_.front().server);
}

std::vector<quint16> FileTransferController::ListeningPorts() const {
    std::vector<quint16> ports;
    for (const Receiving& r : receiving_)
        if (r.server->Listening()) ports.push_back(r.server->ListeningPort());
    return ports;
}

std::vector<std::string> FileTransferController::OpenOffers() const {
    std::vector<std::string> names;
    for (const OwnOffer& offer : offers_) names.push_back(offer.name);
    return names;
}

void FileTransferController::Offer(const QString& path, const std::string& peer) {
    // Letters the code page cannot carry in a field become "_", in the offer, the notice and
    // the File frame alike.
    const std::string name =
        dm_.FromDisplay(SendableFileName(QFileInfo(path).fileName(), dm_.Settings.Font.charset));
    const QChar separator =
        QLocale().decimalPoint().isEmpty() ? QLatin1Char('.') : QLocale().decimalPoint().at(0);
    const std::string size = SizeText(static_cast<std::uint64_t>(QFileInfo(path).size()),
                                      separator.toLatin1() ? separator.toLatin1() : '.');
    // Offering a file of the same name again replaces the earlier one: the peer could not
    // tell the two apart.
    std::erase_if(offers_, [&](const OwnOffer& o) { return o.name == name; });
    offers_.push_back({name, path});
    if (dm_.Connected())
        dm_.SendCommand(cmd::Encode(cmd::PrivFile{
            .peer = peer, .sender = dm_.Own.OwnName, .fileName = name, .size = size}));
    emit Notice(FileAttemptText(name, size));
}

void FileTransferController::Answer(bool accepted, const std::string& fileName,
                                    const QString& address, quint16 port) {
    // An answer without a name comes through a server that does not pass it on: it answers
    // the most recent offer, as there was only ever one.
    auto offer = fileName.empty()
                     ? (offers_.empty() ? offers_.end() : std::prev(offers_.end()))
                     : std::find_if(offers_.begin(), offers_.end(),
                                    [&](const OwnOffer& o) { return o.name == fileName; });
    if (!accepted) {
        if (offer != offers_.end()) offers_.erase(offer);
        emit Notice(std::string(TransferRefusedText));
        emit StatusChanged(Latin(TransferRefusedText));
        return;
    }
    // An answer to no open offer has nothing to send.
    if (offer == offers_.end()) return;
    const OwnOffer taken = *offer;
    offers_.erase(offer);
    emit Notice(std::string(TransferProcessingText));
    emit StatusChanged(Latin(TransferEstablishedStatus));
    Send(taken, address, port);
}

void FileTransferController::Send(const OwnOffer& offer, const QString& address, quint16 port) {
    auto* client = new TSFileClient(this);
    client->HeaderPauseMs = HeaderPauseMs;
    client->AckPauseMs = AckPauseMs;
    connect(client, &TSFileClient::PacketSend, this, &FileTransferController::onProgress);
    connect(client, &TSFileClient::TCPConnect, this, &FileTransferController::ProgressHidden);
    connect(client, &TSFileClient::TCPError, this, [this, client] { onSendFailed(client); });
    connect(client, &TSFileClient::Send, this, [this, client] { onSent(client); });
    sending_.push_back(client);
    client->Address = address;
    client->Port = port;
    client->FileName = offer.path;
    client->SentName = offer.name;
    client->Start();
    // A file gone since the offer starts nothing.
    if (!client->Busy()) Drop(client);
}

void FileTransferController::Accept(const std::string& target, const QString& savePath) {
    const FileLink link = ParseFileLink(target);
    auto* server = new TSFileServer(this);
    // The File frame carries the base name only. Offers from older lines carry no name;
    // their sender may send any file.
    if (!link.fileName.empty()) server->ExpectedFileName = ImageFileName(link.fileName);
    connect(server, &TSFileServer::GetPacket, this, &FileTransferController::onProgress);
    connect(server, &TSFileServer::TCPConnect, this, &FileTransferController::ProgressHidden);
    connect(server, &TSFileServer::TCPError, this, [this, server] { onReceiveFailed(server); });
    connect(server, &TSFileServer::GetFile, this,
            [this, server](const QByteArray& data) { onReceived(server, data); });
    receiving_.push_back({server, savePath});
    // Every accepted offer, of any window, waits on a port of its own; no free one is
    // reported as an aborted transfer.
    if (!server->ListenFrom(dm_.Servers.FilePort, FilePortRange)) return;
    if (link.hasSender) {
        // The peer connects to the address this client reaches the server from.
        std::string address = dm_.MainClient().LocalAddress().toStdString();
        if (address.empty()) address = "127.0.0.1";
        const std::string port = std::to_string(server->ListeningPort());
        dm_.SendCommand(cmd::Encode(cmd::RPrivFile{.result = "OK",
                                                   .peer = link.sender,
                                                   .address = address,
                                                   .port = port,
                                                   .fileName = link.fileName}));
    }
    emit LinesObsolete(OfferLineMark(target));
    emit ProgressChanged(0, 0);
}

void FileTransferController::Refuse(const std::string& target, const std::string& peer) {
    const FileLink link = ParseFileLink(target);
    if (link.hasSender)
        dm_.SendCommand(
            cmd::Encode(cmd::RPrivFile{.result = "NO", .peer = peer, .fileName = link.fileName}));
    emit LinesObsolete(OfferLineMark(target));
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

void FileTransferController::Drop(TSFileClient* client) {
    std::erase(sending_, client);
    client->disconnect(this);
    client->Stop();
    client->deleteLater();
}

void FileTransferController::Drop(TSFileServer* server) {
    std::erase_if(receiving_, [server](const Receiving& r) { return r.server == server; });
    server->disconnect(this);
    server->Stop();
    server->deleteLater();
}

void FileTransferController::onSendFailed(TSFileClient* client) {
    Drop(client);
    emit ProgressHidden();
    Finish(TransferAbortedText);
    emit StatusChanged(QString());
}

void FileTransferController::onSent(TSFileClient* client) {
    Drop(client);
    Finish(TransferDoneText);
    emit StatusChanged(QStringLiteral(" "));
    emit ProgressHidden();
}

void FileTransferController::onReceiveFailed(TSFileServer* server) {
    Drop(server);
    emit ProgressHidden();
    Finish(TransferAbortedText);
    emit StatusChanged(QString());
}

void FileTransferController::onReceived(TSFileServer* server, const QByteArray& data) {
    const auto it = std::find_if(receiving_.begin(), receiving_.end(),
                                 [server](const Receiving& r) { return r.server == server; });
    const QString savePath = it != receiving_.end() ? it->savePath : QString();
    Drop(server);
    // Written under a temporary name and renamed into place only once complete, so a failed
    // write never leaves half a file under the chosen name.
    QSaveFile file(savePath);
    const bool written = !savePath.isEmpty() && file.open(QIODevice::WriteOnly) &&
                         file.write(data) == data.size() && file.commit();
    Finish(written ? TransferDoneText : TransferAbortedText);
    emit StatusChanged(QString());
    emit ProgressHidden();
}

}  // namespace tarnix
