// SPDX-License-Identifier: MIT
// Draws the room window's viewer slots with three publishers showing, and a video window,
// into PNG files for the documentation. tarnix_viewing_screenshots OUTPUT_FOLDER (run it
// under xvfb-run or on the offscreen platform).
#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "client/Data.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/RoomWindows.h"
#include "support/CoreFixture.h"
#include "support/MemoryMediaConnection.h"
#include "support/RoomMember.h"
#include "support/ScreenshotSession.h"
#include "video/Video.h"
#include "video/VideoPayload.h"

using namespace tarnix;
using tarnix::test::Save;
using tarnix::test::Shot;

namespace {

cmd::ChatOnLine Member(const std::string& nick, bool video) {
    cmd::ChatOnLine member = test::PlainMember(nick, "Lobby");
    member.video = video ? "1" : "0";
    return member;
}

// A camera picture as a publisher sends it: a lit scene with the publisher's name, through
// the same half-size JPEG the room window builds.
std::string CameraPayload(const std::string& name, QColor sky, QColor ground) {
    QImage frame(640, 480, QImage::Format_RGB888);
    QPainter p(&frame);
    QLinearGradient fill(0, 0, 0, 480);
    fill.setColorAt(0, sky);
    fill.setColorAt(1, ground);
    p.fillRect(frame.rect(), fill);
    p.setBrush(QColor(250, 220, 180));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(240, 110, 160, 200));
    p.setBrush(QColor(60, 60, 90));
    p.drawRoundedRect(QRect(190, 300, 260, 200), 60, 60);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.drawText(QRect(0, 20, 640, 60), Qt::AlignCenter, QString::fromStdString(name));
    p.end();
    const VideoFrame view{frame.constBits(), frame.width(), frame.height(),
                          static_cast<int>(frame.bytesPerLine()), VideoFrame::Layout::Rgb24};
    return BuildVideoPayload(name, view);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<QString> folder = test::StartScreenshots(argc, argv);
    if (!folder) return 2;
    const QString out = *folder;
    test::ScreenshotSession client;
    // The video relay's twin: a connection that fails would clear the slots again.
    client.UseVideoTwin();
    const auto say = [&client](const std::string& text) { client.Say(text); };
    cmd::RLogin logon = test::SampleLogonReply();
    logon.color = "0";
    logon.type = "1";
    TChatForm* room = client.EnterLobby(logon);
    if (!room) return 1;
    if (client.video) client.video->FinishConnect();
    std::string burst;
    for (const char* nick : {"alice", "bob_cam", "cleo_cam", "dan_cam", "eve"})
        cmd::Append(burst, Member(nick, false));
    for (const char* nick : {"bob_cam", "cleo_cam", "dan_cam"})
        cmd::Append(burst, cmd::VCapON{nick, "Lobby"});
    say(burst);
    room->resize(900, 560);
    room->VShowBut->click();
    room->ChooseSlotPublisher(0, "bob_cam");
    room->ChooseSlotPublisher(1, "cleo_cam");
    room->ChooseSlotPublisher(2, "dan_cam");
    room->ToggleVideoWindow("bob_cam");
    room->ShowVideoPayload(CameraPayload("bob_cam", QColor(90, 150, 230), QColor(40, 110, 60)));
    room->ShowVideoPayload(CameraPayload("cleo_cam", QColor(240, 170, 90), QColor(120, 60, 40)));
    room->ShowVideoPayload(CameraPayload("dan_cam", QColor(70, 70, 120), QColor(20, 20, 30)));
    room->ShowStatusText(QStringLiteral("Watching three cameras"));
    bool ok = Save(Shot(room, 500), out + "/room-viewing-slots.png");
    TVideoForm* window = FindVideoForm("bob_cam");
    if (!window) {
        std::fprintf(stderr, "the video window did not open\n");
        return 1;
    }
    window->resize(400, 300);
    ok = Save(Shot(window, 300), out + "/video-window.png") && ok;
    TChatForm::SetVideoConnectionFactory({});
    return ok ? 0 : 1;
}
