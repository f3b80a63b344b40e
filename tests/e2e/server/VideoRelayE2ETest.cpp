// SPDX-License-Identifier: MIT
// The video relay of a real tarnixd, bots as the users: the handshake, who gets whose
// pictures under which name, what the room hears about publishers, and what a subscriber
// that never reads costs the server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot/Bot.h"
#include "bot/MediaBot.h"
#include "bot/TarnixdProcess.h"
#include "server/RelayE2E.h"
#include "video/VideoControl.h"
#include "video/VideoPayload.h"

namespace tarnix::testbot {
namespace {

// A picture payload as a publisher writes it; the relay does not look into the JPEG.
std::string Frame(const std::string& name, const std::string& picture) {
    return VideoName(name) + picture;
}

class VideoRelayE2ETest : public RelayTest {
protected:
    // A video connection with the bot's own handshake.
    std::unique_ptr<MediaBot> Video(const Bot& bot, int receiveBuffer = 0) {
        auto media = std::make_unique<MediaBot>();
        EXPECT_TRUE(media->Connect(server_->Ports().video, "", receiveBuffer));
        EXPECT_TRUE(media->VideoHandshake({kRoom, bot.UserId(), bot.Nick()}));
        return media;
    }

    // Sends the publisher's picture until the watcher gets one: a subscription is read in
    // its own time. False when none came in 20 tries.
    static bool SendUntilSeen(MediaBot& from, const std::string& name, MediaBot& to,
                              const std::string& picture) {
        for (int i = 0; i < 20; ++i) {
            from.SendPayload(Frame(name, picture));
            if (!to.Receive(1, std::chrono::milliseconds(100)).empty()) return true;
        }
        return false;
    }

    // The bot announces its video; once the watcher has heard it, the server has it.
    static void Publish(Bot& publisher, Bot& watcher) {
        publisher.Send(cmd::VCapON{publisher.Nick(), kRoom});
        EXPECT_TRUE(watcher.WaitFor<cmd::VCapON>(
            [&](const auto& c) { return c.nickname == publisher.Nick(); }));
    }
};

TEST_F(VideoRelayE2ETest, TheHandshakeComesFirstAndNamesAMemberHere) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol", false);  // online, not in the room
    const std::string code = DefaultMediaAccessCode();
    struct Case {
        const char* what;
        std::string bytes;
        std::string from;
    };
    const auto hello = [&](const std::string& room, const std::string& id, const std::string& nick,
                           const std::string& withCode) {
        return EncodeVideoHandshake(withCode, {room, id, nick});
    };
    const std::vector<Case> cases = {
        {"wrong code", hello(kRoom, alice->UserId(), "alice", "WRONG!!"), ""},
        {"another's ID", hello(kRoom, bob->UserId(), "alice", code), ""},
        {"another address", hello(kRoom, alice->UserId(), "alice", code), "127.0.0.2"},
        {"not a member", hello(kRoom, carol->UserId(), "carol", code), ""},
        // A subscription first is read as the start of a handshake, which then does not fit.
        {"a subscription first",
         EncodeVideoSubscription(code, {"bob", true}) +
             hello(kRoom, alice->UserId(), "alice", code),
         ""},
        {"no handshake at all", "GET / HTTP/1.1\r\n\r\n", ""},
    };
    for (const Case& c : cases) {
        MediaBot media;
        ASSERT_TRUE(media.Connect(server_->Ports().video, c.from)) << c.what;
        media.SendRaw(c.bytes);
        EXPECT_TRUE(media.WaitClosed()) << c.what;
    }

    // Admitted, a connection that sends neither a subscription nor a sound packet is closed.
    for (const std::string& bad :
         {std::string("GET / H"), std::string("1048577"),
          EncodeVideoSubscription(code, {"bob", true}).replace(1, 1, "Z")}) {
        auto video = Video(*alice);
        video->SendRaw(bad);
        EXPECT_TRUE(video->WaitClosed()) << bad;
    }
}

TEST_F(VideoRelayE2ETest, PicturesGoToSubscribersOnlyUnderThePublishersOwnName) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol");
    auto aliceVideo = Video(*alice);
    auto bobVideo = Video(*bob);
    auto carolVideo = Video(*carol);
    bobVideo->Subscribe("alice", true);
    carolVideo->Subscribe("bob", true);  // bob never publishes

    // Before its VCapON nothing of alice passes.
    aliceVideo->SendPayload(Frame("alice", "early"));
    EXPECT_TRUE(bobVideo->Receive(1, std::chrono::milliseconds(300)).empty());

    Publish(*alice, *bob);
    // A picture claiming another's name arrives under alice's; a subscription and packets
    // mixed in one write are told apart.
    const std::string wire = MediaPacket(Frame("bob", "one")) +
                             EncodeVideoSubscription(DefaultMediaAccessCode(), {"carol", true}) +
                             MediaPacket(Frame("a very long name indeed", "two"));
    aliceVideo->SendRaw(wire);
    EXPECT_EQ(bobVideo->Receive(2),
              (std::vector<std::string>{Frame("alice", "one"), Frame("alice", "two")}));
    EXPECT_TRUE(carolVideo->Receive(1, std::chrono::milliseconds(300)).empty());

    // Subscriptions are per connection: carol asks too (any case), bob stops. Once carol
    // gets pictures both requests have been read.
    carolVideo->Subscribe("ALICE", true);
    bobVideo->Subscribe("alice", false);
    ASSERT_TRUE(SendUntilSeen(*aliceVideo, "alice", *carolVideo, "three"));
    bobVideo->Receive(100, std::chrono::milliseconds(200));
    carolVideo->Receive(100, std::chrono::milliseconds(200));
    aliceVideo->SendPayload(Frame("alice", "final"));
    EXPECT_EQ(carolVideo->Receive(1), std::vector<std::string>{Frame("alice", "final")});
    EXPECT_TRUE(bobVideo->Receive(1, std::chrono::milliseconds(300)).empty());

    // VCapOFF stops the pictures at the relay.
    alice->Send(cmd::VCapOFF{"alice", kRoom});
    ASSERT_TRUE(carol->WaitFor<cmd::VCapOFF>());
    aliceVideo->SendPayload(Frame("alice", "four"));
    EXPECT_TRUE(carolVideo->Receive(1, std::chrono::milliseconds(300)).empty());
}

// A subscription is to the member who had the name when it was asked for: when that member
// is renamed and someone else takes the name, the watcher is not shown the newcomer unasked.
TEST_F(VideoRelayE2ETest, ANameGivenUpByARenameShowsNobodyElse) {
    auto admin = Online("admin");
    auto bob = Online("bob");
    auto adminVideo = Video(*admin);
    auto bobVideo = Video(*bob);
    bobVideo->Subscribe("admin", true);
    Publish(*admin, *bob);
    ASSERT_TRUE(SendUntilSeen(*adminVideo, "admin", *bobVideo, "hello"));

    // The administrator takes another name, then gives the old one to carol's account.
    admin->Send(cmd::SetInfo{"admin", "chief", "1", "Male", "30", "admin123"});
    ASSERT_TRUE(admin->WaitFor<cmd::RSetInfo>());
    admin->Send(cmd::SetInfo{"carol", "admin", "1", "Female", "25", "admin123"});
    ASSERT_TRUE(admin->WaitFor<cmd::RSetInfo>());
    Bot newcomer;
    ASSERT_TRUE(newcomer.Connect(server_->ChatPort()));
    ASSERT_TRUE(newcomer.LoginOk("admin", "carol123"));
    newcomer.Send(cmd::JoinRoom{"admin", kGroup, kRoom, "", "0", ""});
    ASSERT_TRUE(newcomer.WaitFor<cmd::SetVoiceType>());
    auto newcomerVideo = Video(newcomer);
    auto alice = Online("alice");
    auto aliceVideo = Video(*alice);
    aliceVideo->Subscribe("admin", true);  // asked for by one who means the newcomer
    Publish(newcomer, *bob);

    ASSERT_TRUE(SendUntilSeen(*newcomerVideo, "admin", *aliceVideo, "newcomer"));
    bobVideo->Receive(100, std::chrono::milliseconds(200));  // what the renamed one sent
    newcomerVideo->SendPayload(Frame("admin", "again"));
    EXPECT_EQ(aliceVideo->Receive(1), std::vector<std::string>{Frame("admin", "again")});
    EXPECT_TRUE(bobVideo->Receive(1, std::chrono::milliseconds(300)).empty());

    // Asking again is asking for whoever has the name now.
    bobVideo->Subscribe("admin", true);
    EXPECT_TRUE(SendUntilSeen(*newcomerVideo, "admin", *bobVideo, "asked"));
}

TEST_F(VideoRelayE2ETest, TheRoomLearnsItsPublishersAndTheirEnd) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto aliceVideo = Video(*alice);
    Publish(*alice, *bob);

    auto carol = Online("carol");
    carol->Send(cmd::GetVideoUsers{kRoom, "carol"});
    const auto told = carol->WaitFor<cmd::VCapON>();
    ASSERT_TRUE(told);
    EXPECT_EQ(told->nickname, "alice");

    // alice's session ends: the room hears VCapOFF before she leaves, her video goes.
    alice->Disconnect();
    const auto off = bob->WaitFor(
        [](const Command& c) { return c.name == "VCapOFF" || c.name == "ChatOffLine"; });
    ASSERT_TRUE(off);
    EXPECT_EQ(off->name, "VCapOFF");
    EXPECT_TRUE(aliceVideo->WaitClosed());

    // Leaving the room closes the video connection too; a second one replaces the first.
    auto bobVideo = Video(*bob);
    auto bobAgain = Video(*bob);
    EXPECT_TRUE(bobVideo->WaitClosed());
    bob->Send(cmd::ExitRoom{"bob", kGroup, kRoom});
    EXPECT_TRUE(bobAgain->WaitClosed());
}

TEST_F(VideoRelayE2ETest, ASubscriberThatNeverReadsCostsLittleAndHoldsUpNobody) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol");
    auto aliceVideo = Video(*alice);
    auto stalled = Video(*bob, 4096);  // never read
    auto carolVideo = Video(*carol);
    stalled->Subscribe("alice", true);
    carolVideo->Subscribe("alice", true);
    Publish(*alice, *carol);

    constexpr std::size_t kPicture = 256 * 1024;
    const auto pictures = static_cast<std::uint32_t>(50'000'000 / kPicture + 1);
    StreamPastAStalledReader(
        pictures,
        {.send =
             [&](std::uint32_t i) {
                 return aliceVideo->SendPayload(Frame("alice", Numbered(i, kPicture)));
             },
         .receive = [&] { return carolVideo->Receive(1, std::chrono::milliseconds(100)); },
         .number = [](std::string_view p) { return NumberOf(p.substr(VideoNameLength)); },
         .expected = [](std::uint32_t n) { return Frame("alice", Numbered(n, kPicture)); }});
    EXPECT_FALSE(stalled->Closed());
}

}  // namespace
}  // namespace tarnix::testbot
