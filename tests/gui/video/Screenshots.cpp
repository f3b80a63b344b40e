// SPDX-License-Identifier: MIT
// Draws the own video controls for the documentation: the room window publishing the test
// pattern, its speed panel, the camera configuration window and the video source dialog.
// tarnix_video_screenshots OUTPUT_FOLDER (run it under xvfb-run or on the offscreen platform).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <cstdio>

#include "client/Data.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/RoomWindows.h"
#include "support/CoreFixture.h"
#include "support/MemoryMediaConnection.h"
#include "support/RoomMember.h"
#include "support/ScreenshotSession.h"
#include "video/GraphConfig.h"
#include "video/VCap.h"
#include "video/opt.h"

using namespace tarnix;
using tarnix::test::Save;
using tarnix::test::Shot;

namespace {

// The event loop runs for ms milliseconds, in calls that each spend at most 20 ms, so timers and
// queued work get delivered before the next step.
void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<QString> folder = test::StartScreenshots(argc, argv);
    // A missing output folder gives exit code 2, kept apart from 1, which means a shot failed or
    // the room did not open.
    if (!folder) return 2;
    const QString out = *folder;
    test::ScreenshotSession client;
    client.UseVideoTwin();
    TGraphConfig pattern;
    pattern.WantPreview = pattern.WantCapture = pattern.WantBitmaps = true;
    pattern.WantAudioPreview = false;
    pattern.VCapSource = TestPatternName;
    // The camera record selecting the test pattern is written under the session root before the
    // lobby is entered, so it is already in place when the room opens.
    SaveGraphConfigFile((client.Root() + QStringLiteral("Data/cam.cfg")).toStdString(), pattern);

    cmd::RLogin logon = test::SampleLogonReply();
    logon.color = "0";
    TChatForm* room = client.EnterLobby(logon);
    if (!room || !client.video) {
        std::fprintf(stderr, "the media room did not open\n");
        return 1;
    }
    cmd::ChatOnLine self = test::PlainMember("alice", "Lobby");
    self.userId = "1001";
    client.Say(cmd::Encode(self));
    client.video->FinishConnect();
    room->move(20, 20);
    room->resize(820, 560);

    // ok is combined with &=, so one failed save still lets the later shots run but makes the exit
    // code 1.
    bool ok = true;
    room->VCapBut->click();
    room->SpeedEdit->setText(QStringLiteral("250"));
    ok &= Save(Shot(room, 300), out + "/room-speed-panel.png");
    // The speed panel is captured with 250 typed in before the start button is pressed. The next
    // shot is taken after starting.
    room->SpeedStartBut->click();
    ok &= Save(Shot(room, 1200), out + "/room-publishing.png");

    room->VOptBut->click();
    TOptForm* opt = room->OptForm();
    opt->move(120, 120);
    opt->DialogBox->setCurrentRow(0);
    ok &= Save(Shot(opt, 300), out + "/camera-configuration.png");

    TGraphConfig edited = room->CamConfig;
    TFGraphConfig source(edited, client.Root() + QStringLiteral("Data/cam.cfg"));
    source.move(160, 160);
    source.show();
    ok &= Save(Shot(&source, 300), out + "/video-configuration.png");
    // The source dialog is hidden again before the capture preview shot.
    source.hide();

    ok &= Save(Shot(room->VCapture, 300), out + "/capture-preview.png");
    // Pending events get 100 ms to run before the video connection factory is cleared and main
    // returns.
    Settle(100);
    TChatForm::SetVideoConnectionFactory({});
    return ok ? 0 : 1;
}
