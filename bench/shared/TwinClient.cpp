// SPDX-License-Identifier: MIT
#include "shared/TwinClient.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"

namespace tarnix::bench {

TwinClient::TwinClient(const std::string& nickname, const std::string& type) {
    // addr.dat goes into the Data folder before the session is built, because the session is
    // handed this root as its program folder. The file is four CRLF-terminated lines.
    const QString root = dir_.path() + QLatin1Char('/');
    QDir().mkpath(root + QStringLiteral("Data"));
    QFile addr(root + QStringLiteral("Data/addr.dat"));
    if (addr.open(QIODevice::WriteOnly)) addr.write("localhost\r\n127.0.0.1\r\n6000\r\n6001\r\n");
    addr.close();
    TDMServices services;
    services.programDir = root;
    services.connection = &conn_;
    services.dialogs = &dialogs_;
    services.sound = &sound_;
    session_ = std::make_unique<ClientSession>(services, nullptr, false);
    // The connection is completed first, so the RLogin below reaches a connected client.
    conn_.FinishConnect();
    Say(cmd::Encode(cmd::RLogin{.result = "OK",
                                .nickname = nickname,
                                .password = "pw",
                                .type = type,
                                .restrictions = "0000",
                                .userId = "1"}));
}

// Runs the pending Qt events while the session still exists, because members are destroyed only
// after this body returns.
TwinClient::~TwinClient() { QApplication::processEvents(); }

void TwinClient::Say(const std::string& text) {
    // Only what follows the envelope header is fed to the connection. Clearing frames then drops
    // whatever the client sent back.
    const std::string frame = WrapEnvelope(text);
    conn_.Deliver(frame.substr(FrameHeaderSize));
    conn_.frames.clear();
}

}  // namespace tarnix::bench
