// SPDX-License-Identifier: MIT
// The direct file transfers of one message window, without its widgets: the own offers,
// kept by file name until the peer answers, each sent by a sending end of its own; the
// peer's offers, each accepted one received on a port of its own; the answers through the
// chat server, and saving a received file. Several transfers may run at once, each ends on
// its own. What the window shows comes out as signals: notices and withdrawn offer lines
// for the view, the status line and the progress bar. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

class TDM;
class TSFileClient;
class TSFileServer;

class FileTransferController : public QObject {
    Q_OBJECT

public:
    explicit FileTransferController(TDM& dm, QObject* parent = nullptr);
    ~FileTransferController() override;

    // Pauses of each sending end (see TSFileClient).
    int HeaderPauseMs = 1000;
    int AckPauseMs = 100;
    // An accepted offer listens on the first free port of this many from FilePort.
    static constexpr int FilePortRange = 100;

    // Offers the file at path to peer (PrivFile while connected) and notes the attempt. The
    // offer stays open under its file name until the peer answers it.
    void Offer(const QString& path, const std::string& peer);
    // The peer's answer to the own offer of fileName (the most recent offer when the answer
    // names none): accepted, that file goes to address:port.
    void Answer(bool accepted, const std::string& fileName, const QString& address, quint16 port);
    // "Save as..." of an offer link (target as written in the view): listens for that file
    // on a free port from FilePort, tells the offering user where to connect, withdraws the
    // offer line.
    void Accept(const std::string& target, const QString& savePath);
    // "Cancel" of an offer link: tells peer no and withdraws the offer line.
    void Refuse(const std::string& target, const std::string& peer);
    // Stops every transfer without raising anything (the window closes).
    void Stop();

    // Ports on which accepted offers wait for their files.
    std::vector<quint16> ListeningPorts() const;
    // Own offers the peer has not answered yet, by file name, oldest first.
    std::vector<std::string> OpenOffers() const;

signals:
    // A "Notification" line for the view.
    void Notice(const std::string& text);
    // Lines of the view whose upper-cased form contains this text no longer apply.
    void LinesObsolete(const std::string& containing);
    // The status line's new text, in the theme Label color.
    void StatusChanged(const QString& text);
    // Show the progress bar at done of total bytes.
    void ProgressChanged(qint64 done, qint64 total);
    // Hide the progress bar and set it back to 0.
    void ProgressHidden();

private:
    struct OwnOffer {
        std::string name;  // as offered, bytes of the wire
        QString path;
    };
    struct Receiving {
        TSFileServer* server;
        QString savePath;
    };

    void Send(const OwnOffer& offer, const QString& address, quint16 port);
    void onProgress(int percent, qint64 done, qint64 total);
    void onSendFailed(TSFileClient* client);
    void onSent(TSFileClient* client);
    void onReceiveFailed(TSFileServer* server);
    void onReceived(TSFileServer* server, const QByteArray& data);
    void Drop(TSFileClient* client);
    void Drop(TSFileServer* server);
    // Withdraws every pending offer line and adds the closing notice.
    void Finish(std::string_view notice);

    TDM& dm_;
    std::vector<OwnOffer> offers_;
    std::vector<TSFileClient*> sending_;
    std::vector<Receiving> receiving_;
};

}  // namespace tarnix
