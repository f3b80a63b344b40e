// SPDX-License-Identifier: MIT
// Draws a room window in two looks into PNG files, for the documentation: every member mark
// (text on and off, video on and off, microphone, speaking, raised hand, voice off), the
// name colours, and chat lines with all sixteen smileys; then the banner strip, a drawing
// received and the drawing pad. tarnix_room_screenshots
// OUTPUT_FOLDER (run it under xvfb-run or on the offscreen platform).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QSlider>
#include <QTreeView>
#include <QUrl>
#include <cstdio>
#include <functional>

#include "client/Data.h"
#include "messages/MessageComposer.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/PaintPad.h"
#include "rooms/RoomText.h"
#include "rooms/RoomWindows.h"
#include "storage/GifEncoder.h"
#include "support/CoreFixture.h"
#include "support/RoomMember.h"
#include "support/ScreenshotSession.h"
#include "voice/AudioDevices.h"

using namespace tarnix;
using tarnix::test::Save;
using tarnix::test::Shot;
using tarnix::test::WriteFile;

namespace {

cmd::ChatOnLine Member(const std::string& nick, const std::string& type, const std::string& rights,
                       const std::string& color) {
    cmd::ChatOnLine member = test::PlainMember(nick, "Lobby");
    member.type = type;
    member.restrictions = rights;
    member.color = color;
    return member;
}

// A picture drawn with the painter's strokes, as a drawing arrives: GIF, white clear.
std::string DrawingGif(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 0, 255), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRect(20, 8, 60, 50));
    p.setPen(QPen(QColor(255, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(100, 50, 160, 12);
    p.drawLine(160, 12, 220, 50);
    p.end();
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = image.pixel(x, y);
            argb.push_back((c & 0xFFFFFF) == 0xFFFFFF ? 0u : c);
        }
    return EncodeGif(width, height, argb, GifOptions{.transparent = true});
}

// The banner strip with a banner from a local file, a drawing received from bob, and the
// own pad open with a stroke on it.
bool BannerAndDrawingScene(TChatForm* room, const std::function<void(const std::string&)>& say,
                           const QString& folder, const QString& out) {
    QImage banner(468, 60, QImage::Format_RGB32);
    QPainter p(&banner);
    QLinearGradient fill(0, 0, 468, 0);
    fill.setColorAt(0, QColor(20, 60, 160));
    fill.setColorAt(1, QColor(90, 170, 230));
    p.fillRect(banner.rect(), fill);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPointSize(20);
    font.setBold(true);
    p.setFont(font);
    p.drawText(banner.rect(), Qt::AlignCenter, QStringLiteral("Tarnix banner"));
    p.end();
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < banner.height(); ++y)
        for (int x = 0; x < banner.width(); ++x) argb.push_back(banner.pixel(x, y));
    const QString bannerFile = folder + QStringLiteral("banner.gif");
    WriteFile(bannerFile, QByteArray::fromStdString(EncodeGif(468, 60, argb)));
    say(cmd::Encode(
        cmd::Banner{.key = "1",
                    .pictureUrl = QUrl::fromLocalFile(bannerFile).toString().toStdString(),
                    .clickUrl = "http://example.org/",
                    .seconds = "0",
                    .window = room->ComponentName().toStdString(),
                    .bannerId = "1"}));
    say(cmd::Encode(cmd::ChatMsg{.room = "Lobby",
                                 .sender = "bea_mod",
                                 .html = RoomTextHeader("#FF7500", "bea_mod"),
                                 .picture = EscapeBinaryField(DrawingGif(240, 64))}));
    room->Composer()->SetFontColor(0x00A000);
    room->Composer()->SetHtmlSize(4);
    room->PaintButClick();
    QApplication::processEvents();
    PaintPad* pad = room->PaintImage;
    pad->Press(QPoint(30, 35), Qt::LeftButton);
    for (int x = 30; x <= 300; x += 10) pad->Move(QPoint(x, 35 + ((x / 10) % 2 ? 15 : -15)));
    pad->Release();
    QElapsedTimer clock;
    clock.start();
    while (room->Banner1->Picture().isNull() && clock.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    if (room->Banner1->Picture().isNull()) std::fprintf(stderr, "the banner did not load\n");
    return Save(Shot(room, 1500), out + "/room-banner-drawing.png");
}

// The floor in auto voice: the own user holds the microphone and talks, three hands wait
// in the order they went up, and restrictions lower a hand and cross out voice and video.
bool ShootFloor(TChatForm* room, const std::function<void(const std::string&)>& say,
                const QString& path) {
    std::string text = cmd::Encode(cmd::SetVoiceType{.voiceType = "3", .room = "Lobby"});
    cmd::Append(text, cmd::DelMicToClient{.nickname = "ann_admin"});
    for (const char* nick : {"dora_paid", "gus_notext", "carl", "eli_novideo"})
        cmd::Append(text, cmd::SetHandToClient{.nickname = nick});
    cmd::Append(text, cmd::SetMicToClient{.nickname = "alice"});
    cmd::Append(text, cmd::SetRDot{.nickname = "eli_novideo", .rights = "0110"});
    cmd::Append(text, cmd::SetRDot{.nickname = "fay_novoice", .rights = "0011"});
    say(text);
    room->RecButClick();
    room->ShowStatusText(QStringLiteral("alice holds the microphone"));
    return Save(Shot(room, 1500), path);
}

// The own audio panel of the media room while alice talks: the voice connection up, the
// level of a loud block, the two volume sliders, the echo switched on.
bool ShootVoice(TChatForm* room, test::ScreenshotSession& client, const QString& out) {
    if (!client.audio.lastInput) return false;
    QByteArray block(VoiceBlockBytes, '\0');
    auto* s = reinterpret_cast<std::int16_t*>(block.data());
    for (int i = 0; i < VoiceBlockBytes / 2; ++i) s[i] = (i / 30) % 2 ? 21000 : -21000;
    client.audio.lastInput->Feed(block);
    room->MMMixerSlider1->setValue(80);
    room->MMMixerSlider3->setValue(60);
    room->EchoButClick();
    room->ShowStatusText(QStringLiteral("alice is talking"));
    bool ok = Save(Shot(room, 500), out + "/room-voice.png");
    ok &= Save(room->MediaPanel->grab().toImage(), out + "/room-voice-panel.png");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::optional<QString> folder = test::StartScreenshots(argc, argv);
    if (!folder) return 2;
    const QString out = *folder;
    test::ScreenshotSession client;
    TDM& dm = client.Dm();
    const QString root = client.Root();
    const auto say = [&client](const std::string& text) { client.Say(text); };
    cmd::RLogin logon = test::SampleLogonReply();
    logon.color = "0";
    logon.echoAllowed = "1";
    TChatForm* room = client.EnterLobby(logon);
    if (!room || !client.voice) return 1;
    client.voice->FinishConnect();
    // Holder, a raised hand, an owner, then ordinary members with every mark and colour.
    std::string burst;
    cmd::ChatOnLine holder = Member("ann_admin", "3", "0000", "0");
    holder.mic = "1";
    cmd::Append(burst, holder);
    cmd::ChatOnLine hand = Member("bea_mod", "2", "0000", "0");
    hand.hand = "1";
    cmd::Append(burst, hand);
    cmd::ChatOnLine owner = Member("carl", "0", "0000", "0");
    owner.owner = "1";
    cmd::Append(burst, owner);
    cmd::ChatOnLine video = Member("dora_paid", "1", "0000", "0");
    video.video = "1";
    cmd::Append(burst, video);
    cmd::Append(burst, Member("eli_novideo", "0", "0100", "0"));
    cmd::Append(burst, Member("fay_novoice", "0", "0010", "8388736"));
    cmd::Append(burst, Member("gus_notext", "1", "1000", "32768"));
    cmd::Append(burst, Member("alice", "0", "0000", "0"));
    say(burst);
    room->Members()->SetSpeaking("ann_admin", true);

    std::string lines;
    const auto line = [&](const std::string& who, const std::string& color,
                          const std::string& text) {
        cmd::Append(lines, cmd::ChatMsg{.room = "Lobby",
                                        .sender = who,
                                        .html = RoomTextHtml(text, color, who, OutgoingStyle{})});
    };
    line("carl", "#000000", "Hello everyone |01 |02 |03 |04");
    line("bea_mod", "#FF7500", "Smileys: |05 |06 |07 |08 |09 |10 |11 |12");
    line("dora_paid", "#0000FF", "and the rest |13 |14 |15 |16");
    line("alice", "#008000",
         "the schedule is at <a href=\"http://example.org/rooms\">http://example.org/rooms</a>");
    say(lines);
    room->ShowStatusText(QStringLiteral("Welcome to Lobby"));
    room->move(20, 20);
    room->resize(820, 560);
    room->VTS->setCurrentIndex(room->Members()->IndexOf("carl"));

    bool ok = true;
    const Theme original = dm.Settings.CurrentTheme;
    const struct {
        int code;
        const char* file;
    } shots[] = {{1, "winxp"}, {2, "macos"}};
    for (const auto& s : shots) {
        dm.Settings.CurrentTheme = original;
        ApplyMainStyle(dm.Settings.CurrentTheme, s.code);
        dm.ApplyThemeEverywhere();
        ok &= Save(Shot(room, 1500), out + "/room-" + s.file + ".png");
    }
    dm.Settings.CurrentTheme = original;
    ApplyMainStyle(dm.Settings.CurrentTheme, 1);
    dm.ApplyThemeEverywhere();
    ok &= ShootFloor(room, say, out + "/room-floor.png");
    ok &= ShootVoice(room, client, out);
    ok &= BannerAndDrawingScene(room, say, root, out);
    return ok ? 0 : 1;
}
