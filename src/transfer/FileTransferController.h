// SPDX-License-Identifier: MIT
// The direct file transfers of one message window, without its widgets: the own offer and
// its sending end (FileClient), the peer's offers and the receiving end (FileServer), the
// offer answers through the chat server, and saving a received file. What the window
// shows comes out as signals: notices and withdrawn offer lines for the view, the status
// line and the progress bar. UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <string>

namespace tarnix {

class TSFileClient;
class TSFileServer;

class FileTransferController : public QObject {
    Q_OBJECT

public:
    explicit FileTransferController(QObject* parent = nullptr);
    ~FileTransferController() override;

    TSFileClient* Client() const { return client_; }
    TSFileServer* Server() const { return server_; }
    // Where the accepted incoming file goes; empty when no offer is accepted.
    const QString& SavePath() const { return savePath_; }

    // Offers the file at path to peer (PrivFile while connected) and notes the attempt.
    void Offer(const QString& path, const std::string& peer);
    // The peer's answer to the own offer: accepted, the file goes to address:port.
    void Answer(bool accepted, const QString& address, quint16 port);
    // "Save as..." of an offer link (target as written in the view): listens on FilePort,
    // tells the offering user where to connect, withdraws the offer line.
    void Accept(const std::string& target, const QString& savePath);
    // "Cancel" of an offer link: tells peer no, withdraws the offer line, stops both ends.
    void Refuse(const std::string& target, const std::string& peer);
    // Stops both ends without raising anything (the window closes).
    void Stop();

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
    void onProgress(int percent, qint64 done, qint64 total);
    void onFailed();
    void onSent();
    void onReceived(const QByteArray& data);
    // Withdraws every pending offer line and adds the closing notice.
    void Finish(std::string_view notice);

    TSFileClient* client_ = nullptr;
    TSFileServer* server_ = nullptr;
    QString savePath_;
};

}  // namespace tarnix
