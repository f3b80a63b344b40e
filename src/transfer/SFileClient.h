// SPDX-License-Identifier: MIT
// TSFileClient: the sending end of a direct file transfer. Reads the whole file, connects
// to the receiver, sends Begin, then (after a pause) From and File, and one 32768-byte
// chunk per SRReady or POK until EndOK. One job at a time; starting a new one discards the
// old. Owned by its message window; UI thread only.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

class QTcpSocket;
class QTimer;

namespace tarnix {

class TransferSendJob;

class TSFileClient : public QObject {
    Q_OBJECT

public:
    explicit TSFileClient(QObject* parent = nullptr);
    ~TSFileClient() override;

    QString Address;
    quint16 Port = 0;
    QString FileName;  // path of the file the next Start sends; cleared by Start
    // The name the File frame carries, as bytes of the offer that announced it; empty: the
    // file's own name. Cleared by Start.
    std::string SentName;
    QString From;  // sender name in the From frame; the message window leaves it empty

    // Pause after Begin before the header, and before answering each acknowledgement;
    // the receiving clients of this protocol expect the sender to take its time.
    int HeaderPauseMs = 1000;
    int AckPauseMs = 100;

    // Starts sending FileName to Address:Port. Nothing happens while FileName names no
    // existing file.
    void Start();
    // Drops the job and closes the connection without raising any event.
    void Stop();
    bool Busy() const { return job_ != nullptr; }

signals:
    void PacketSend(int percent, qint64 sent, qint64 total);
    void TCPConnect();
    void TCPError();
    // The receiver confirmed the whole file.
    void Send();

private:
    void onConnected();
    void onReadyRead();
    void onSocketGone();
    void SendHeader();
    void Fail();

    std::unique_ptr<TransferSendJob> job_;
    QTcpSocket* socket_ = nullptr;
    // Incremented per job, so a pause scheduled for an old job does nothing.
    quint64 generation_ = 0;
};

}  // namespace tarnix
