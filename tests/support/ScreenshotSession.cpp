// SPDX-License-Identifier: MIT
#include "support/ScreenshotSession.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>

#include "client/Data.h"
#include "protocol/Envelope.h"
#include "rooms/Chat.h"
#include "rooms/RoomWindows.h"
#include "session/Startup.h"
#include "voice/MediaStream.h"

namespace tarnix::test {
namespace {

// to must end in '/', because file names are appended to it directly.
void CopyFolder(const QString& from, const QString& to, const QString& pattern) {
    QDir().mkpath(to);
    for (const QFileInfo& fi : QDir(from).entryInfoList({pattern}))
        QFile::copy(fi.filePath(), to + fi.fileName());
}

}  // namespace

std::optional<QString> StartScreenshots(int argc, char** argv) {
    // This is set before the argument check, so it applies even when the usage is printed.
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return std::nullopt;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    return out;
}

// Missing parent folders are created. A file that cannot be opened is silently skipped.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// root_ is built from dir_, which is declared before it and so already exists here.
ScreenshotSession::ScreenshotSession() : root_(dir_.path() + QLatin1Char('/')) {
    WriteFile(root_ + "Data/addr.dat", "localhost\r\n127.0.0.1\r\n6000\r\n6001\r\n");
    QFile lang(QStringLiteral(TARNIX_TEST_LANGUAGE_FILE));
    if (lang.open(QIODevice::ReadOnly)) WriteFile(root_ + "Data/Lang/english.txt", lang.readAll());
    // The generated look bitmaps, country table and smileys of the build's program folder.
    const QString looks = QStringLiteral(TARNIX_TEST_LOOKS_DIR);
    CopyFolder(looks, root_ + "Data/Looks/", "*.png");
    // The relative paths depend on TARNIX_TEST_LOOKS_DIR ending in '/'.
    QFile::copy(looks + "../country.dat", root_ + "Data/country.dat");
    CopyFolder(looks + "../../WebPages/Images/", root_ + "WebPages/Images/", "*.gif");

    TDMServices services;
    services.programDir = root_;
    services.connection = &conn;
    services.dialogs = &dialogs_;
    services.sound = &sound_;
    // session_ is declared last, so it is destroyed before the connection, dialogs and sound twins
    // it was given.
    session_ = std::make_unique<ClientSession>(services, nullptr, /*trayIcon=*/false);
    RoomVoice().devices = &audio;
    // Each call makes a new relay and hands its ownership to the caller. voice only follows the
    // latest one.
    RoomVoice().newConnection = [this] {
        auto connection = std::make_unique<MemoryMediaConnection>();
        voice = connection.get();
        return connection;
    };
}

ScreenshotSession::~ScreenshotSession() {
    // The video factory is static on TChatForm, so it is reset only when this session installed
    // it.
    if (videoTwin_) TChatForm::SetVideoConnectionFactory({});
}

void ScreenshotSession::UseVideoTwin() {
    videoTwin_ = true;
    TChatForm::SetVideoConnectionFactory([this] {
        auto connection = std::make_unique<MemoryMediaConnection>(kMaxMediaPayload);
        video = connection.get();
        return connection;
    });
}

TChatForm* ScreenshotSession::EnterLobby(const cmd::RLogin& logon) {
    // Each step's read pass runs before Say returns, so the room window exists once the join reply
    // has been said.
    conn.FinishConnect();
    Say(cmd::Encode(logon));
    Say(cmd::Encode(cmd::RJoinRoom{.room = "Lobby",
                                   .owner = "0",
                                   .group = "Talk",
                                   .type = logon.type,
                                   .restrictions = logon.restrictions,
                                   .color = logon.color,
                                   .userId = logon.userId}));
    TChatForm* room = CurrentChatForm(Dm());
    if (!room) std::fprintf(stderr, "the room window did not open\n");
    return room;
}

TDM& ScreenshotSession::Dm() { return session_->Dm(); }

void ScreenshotSession::Say(const std::string& text) {
    const std::string frame = WrapEnvelope(text);
    // Deliver takes bodies, so the header that WrapEnvelope adds is cut off again.
    conn.Deliver(frame.substr(FrameHeaderSize));
}

QImage Shot(QWidget* w, int settleMs) {
    QElapsedTimer clock;
    clock.start();
    // Events are processed in 20 ms slices until settleMs has passed, and at least once even for
    // 0.
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    } while (clock.elapsed() < settleMs);
    QImage img = w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRegion mask = w->mask();
    // An empty mask means the widget has no outline, and the grab is kept whole.
    if (!mask.isEmpty()) {
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!mask.contains(QPoint(x, y))) img.setPixel(x, y, qRgba(0, 0, 0, 0));
    }
    return img;
}

bool Save(const QImage& img, const QString& path) {
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

}  // namespace tarnix::test
