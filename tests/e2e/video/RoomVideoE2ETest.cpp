// SPDX-License-Identifier: MIT
// Room video through a real tarnixd: the client in this process (alice, publishing the
// capture control's test pattern) and bots on the chat and video ports. A subscribed bot gets
// alice's pictures at half the capture size under her name, an unsubscribed one nothing; a
// bot's pictures show in alice's viewer slot and video window.
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bot/Bot.h"
#include "bot/MediaBot.h"
#include "bot/TarnixdProcess.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomWindows.h"
#include "storage/Jpeg.h"
#include "support/LiveClientTest.h"
#include "support/WaitUntil.h"
#include "video/CamConfig.h"
#include "video/Video.h"
#include "video/VideoPayload.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::MediaBot;

constexpr const char* kRoom = "Lobby";
constexpr const char* kGroup = "General";

class RoomVideoE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        // The camera set up before: the built-in test pattern at its default 640 x 480.
        TGraphConfig c;
        c.WantPreview = c.WantCapture = c.WantBitmaps = true;
        c.WantAudioPreview = false;
        c.VCapSource = "Test pattern";
        QDir().mkpath(Path(QStringLiteral("Data")));
        ASSERT_TRUE(SaveGraphConfigFile(Path(QStringLiteral("Data/cam.cfg")).toStdString(), c));
        ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(6001));
    }
    void TearDown() override {
        session_.reset();
        media_.clear();
        LiveClientTest::TearDown();
    }

    Bot& InRoom(const std::string& nick) {
        Bot& bot = Online(nick);
        BotEnters(bot, kGroup, kRoom);
        return bot;
    }
    MediaBot& Video(const Bot& bot) {
        media_.push_back(std::make_unique<MediaBot>());
        MediaBot& media = *media_.back();
        EXPECT_TRUE(media.Connect(server_->Ports().video));
        EXPECT_TRUE(media.VideoHandshake({kRoom, bot.UserId(), bot.Nick()}));
        return media;
    }

    // alice enters the room; the window is back once its video connection is up.
    TChatForm* AliceEnters() {
        return LiveClientTest::AliceEnters(kGroup, kRoom,
                                           [](TChatForm& form) { return form.VideoConnected(); });
    }

    std::vector<std::unique_ptr<MediaBot>> media_;
};

TEST_F(RoomVideoE2ETest, TheTestPatternReachesSubscribersAtHalfSizeUnderAlicesName) {
    Bot& bob = InRoom("bob");
    Bot& carol = InRoom("carol");
    MediaBot& bobSees = Video(bob);
    MediaBot& carolSees = Video(carol);
    TChatForm* room = AliceEnters();
    ASSERT_NE(room, nullptr);
    // Subscriptions name members of the room: bob asks once alice is in.
    ASSERT_TRUE(bobSees.Subscribe("alice", true));

    room->VCapBut->click();
    ASSERT_TRUE(room->SpeedPanel->isVisible());
    room->SpeedEdit->setText(QStringLiteral("100"));
    room->SpeedStartBut->click();
    ASSERT_TRUE(Gets<cmd::VCapON>(bob, [](const auto& c) { return c.nickname == "alice"; }));
    EXPECT_EQ(room->VCapBut->text(), QStringLiteral("Stop Publish"));

    const std::vector<std::string> got = Receive(bobSees, 3);
    ASSERT_EQ(got.size(), 3u);
    for (const std::string& payload : got) {
        const std::optional<ReceivedVideo> video = ParseVideoPayload(payload);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->name, "alice");
        EXPECT_EQ(JpegHeaderSize(video->jpeg), (PictureSize{320, 240}));
    }
    EXPECT_TRUE(carolSees.Receive(1, std::chrono::milliseconds(300)).empty());

    // Stopping says so to the room; the pictures end.
    room->VCapBut->click();
    ASSERT_TRUE(Gets<cmd::VCapOFF>(bob, [](const auto& c) { return c.nickname == "alice"; }));
}

TEST_F(RoomVideoE2ETest, ABotsPicturesShowInASlotAndAVideoWindow) {
    Bot& bob = InRoom("bob");
    MediaBot& bobSends = Video(bob);
    TChatForm* room = AliceEnters();
    ASSERT_NE(room, nullptr);
    bob.Send(cmd::VCapON{"bob", kRoom});
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> offered = room->ChooserPublishers(0);
        return std::find(offered.begin(), offered.end(), "bob") != offered.end();
    }));

    room->ChooseSlotPublisher(0, "bob");
    room->ToggleVideoWindow("bob");
    TVideoForm* window = FindVideoForm("bob");
    ASSERT_NE(window, nullptr);

    // Green pictures, named after someone else: the relay writes bob's own name in.
    std::vector<std::uint8_t> pixels(64 * 48 * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) pixels[i + 1] = 220;
    const VideoFrame frame{pixels.data(), 64, 48, 64 * 3, VideoFrame::Layout::Rgb24};
    const std::string payload = BuildVideoPayload("mallory", frame);
    const auto shows = [](const QLabel* image) {
        const QPixmap pixmap = image->pixmap();
        if (pixmap.isNull()) return false;
        const QColor c = pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
        return c.green() > 180 && c.red() < 60 && c.blue() < 60;
    };
    ASSERT_TRUE(WaitUntil([&] {
        bobSends.SendPayload(payload);
        return shows(room->Slots[0].Image) && shows(window->VImage);
    }));
}

}  // namespace
}  // namespace tarnix::test
