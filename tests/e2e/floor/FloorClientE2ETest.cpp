// SPDX-License-Identifier: MIT
// The room window's floor control and moderation against a real tarnixd: the client in this
// process logged on as alice, protocol bots as the other members and the moderator.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "logon/First.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomWindows.h"
#include "session/Startup.h"
#include "support/LiveClientTest.h"
#include "support/WaitUntil.h"
#include "voice/VoiceCapture.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::TarnixdProcess;

// SetUp starts tarnixd, then the client in this process logged on as alice.
class FloorClientE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(6001));
    }

    // alice enters; the window is open once the room's voice type is in and its voice
    // connection is up.
    TChatForm* AliceEnters(const std::string& group, const std::string& room) {
        // The window counts as open only once its voice connection is up, so every window returned
        // here is ready for floor control.
        return LiveClientTest::AliceEnters(group, room,
                                           [](TChatForm& form) { return form.VoiceConnected(); });
    }
};

TEST_F(FloorClientE2ETest, AutoVoiceQueuedUserTakesTheFloorOnReleaseAndOnDisconnect) {
    // carol stays in the room for both rounds and receives the floor announcements.
    Bot& carol = Online("carol");  // watches
    BotEnters(carol, "Music", "Jazz Club");
    TChatForm* room = AliceEnters("Music", "Jazz Club");
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->VoiceType, "3");
    // The talk button stays off while alice does not hold the floor.
    EXPECT_FALSE(room->TalkBut->isEnabled());

    // Round 0 has bob give the floor up with DelMic; round 1 has his connection drop. Either way,
    // the queued alice must get the floor.
    for (int round = 0; round < 2; ++round) {
        Bot& bob = Online("bob");
        BotEnters(bob, "Music", "Jazz Club");
        ASSERT_TRUE(WaitUntil([&] { return room->Members()->Knows("bob"); }));
        // bob takes the floor first, so alice's raised hand only queues her.
        bob.Send(cmd::SetHand{"bob", "Jazz Club", "Music"});
        ASSERT_TRUE(WaitUntil([&] {
            const MemberRow* b = room->Members()->Find("bob");
            return b && b->hasMic;
        }));
        room->HandBut->click();
        ASSERT_TRUE(WaitUntil([&] { return room->Members()->Find("alice")->handRaised; }));
        // Queued alice sits in row 1, below bob, who holds the floor.
        EXPECT_EQ(room->Members()->RowOf("alice"), 1);
        EXPECT_FALSE(dm_->Own.OwnMicHeld);

        if (round == 0) {
            bob.Send(cmd::DelMic{"bob", "Jazz Club", "Music"});
        } else {
            bob.Disconnect();
        }
        ASSERT_TRUE(WaitUntil([&] { return dm_->Own.OwnMicHeld; })) << "round " << round;
        EXPECT_TRUE(room->TalkBut->isEnabled());
        // Holding the floor moves alice to row 0 and lowers her hand.
        EXPECT_EQ(room->Members()->RowOf("alice"), 0);
        EXPECT_FALSE(room->Members()->Find("alice")->handRaised);
        EXPECT_TRUE(
            Gets<cmd::SetMicToClient>(carol, [](const auto& m) { return m.nickname == "alice"; }));

        // alice talks and lets go: the floor is free again, the button off in auto voice.
        room->TalkBut->click();
        EXPECT_EQ(room->TalkBut->toolTip(), QStringLiteral("Stop"));
        EXPECT_TRUE(room->Capture()->Running());
        room->TalkBut->click();
        EXPECT_TRUE(
            Gets<cmd::DelMicToClient>(carol, [](const auto& m) { return m.nickname == "alice"; }));
        ASSERT_TRUE(WaitUntil([&] { return !dm_->Own.OwnMicHeld; }));
        EXPECT_FALSE(room->TalkBut->isEnabled());
        EXPECT_FALSE(room->Capture()->Running());
        // After round 0, bob leaves, so round 1 begins with a fresh bob entering the room.
        if (round == 0) {
            bob.Disconnect();
            ASSERT_TRUE(WaitUntil([&] { return !room->Members()->Knows("bob"); }));
        }
    }
}

TEST_F(FloorClientE2ETest, TheUserIsRestrictedKickedAndHisRoomClosed) {
    Bot& mod = Online("moderator");
    BotEnters(mod, "General", "Lobby");
    TChatForm* room = AliceEnters("General", "Lobby");
    ASSERT_NE(room, nullptr);

    // No voice: the hand button goes off and the member list shows it everywhere.
    mod.Send(cmd::SetRDot{"alice", "0010"});
    ASSERT_TRUE(WaitUntil([&] { return dm_->Own.OwnRDot.noVoice; }));
    EXPECT_FALSE(room->HandBut->isEnabled());
    EXPECT_TRUE(room->Members()->Find("alice")->NoVoice());
    EXPECT_TRUE(room->AudioPanel->isHidden());
    EXPECT_FALSE(room->VoiceWanted);
    mod.Send(cmd::SetRDot{"alice", "0000"});
    ASSERT_TRUE(WaitUntil([&] { return room->HandBut->isEnabled(); }));

    mod.Send(cmd::KikUser{"alice"});
    ASSERT_TRUE(WaitUntil([&] { return !dialogs_.boxes.isEmpty(); }));
    EXPECT_EQ(dialogs_.LastText(), QStringLiteral("You were kicked from all rooms by moderator"));
    // The kick closes every room window of alice, and the moderator sees her go offline.
    EXPECT_EQ(dm_->Tables.ChatFormTable.RecordCount(), 0u);
    EXPECT_TRUE(Gets<cmd::ChatOffLine>(mod, [](const auto& m) { return m.nickname == "alice"; }));

    // Clearing the recorded boxes lets the next wait notice only the room-closed box.
    dialogs_.Clear();
    room = AliceEnters("General", "Lobby");
    ASSERT_NE(room, nullptr);
    mod.Send(cmd::DelRoom{"General", "Lobby"});
    ASSERT_TRUE(WaitUntil([&] { return !dialogs_.boxes.isEmpty(); }));
    EXPECT_EQ(dialogs_.LastText(), QStringLiteral("The room was closed by: moderator"));
    EXPECT_EQ(dm_->Tables.ChatFormTable.RecordCount(), 0u);
}

TEST_F(FloorClientE2ETest, TheUserAsOwnerModeratesFromTheMenu) {
    Bot& bob = Online("bob");
    // A room of alice's own; the server handles her commands in order, so the room exists
    // when her JoinRoom arrives.
    dm_->SendCommand(cmd::Encode(cmd::NewRoom{"General", "Den", "", "alice", "0", ""}));
    TChatForm* room = AliceEnters("General", "Den");
    ASSERT_NE(room, nullptr);
    BotEnters(bob, "General", "Den");
    ASSERT_TRUE(WaitUntil([&] { return room->Members()->Knows("bob"); }));
    // alice made the room, so her window treats her as its owner.
    ASSERT_TRUE(room->IsRoomOwner);

    // Clicking bob's row selects him for the menu actions that follow.
    room->MemberClicked(room->Members()->IndexOf("bob"), Qt::LeftButton);
    room->RestrictSelected(2, true);
    auto told = Gets<cmd::SetRDot>(bob, [](const auto& r) { return r.nickname == "bob"; });
    ASSERT_TRUE(told);
    // The restriction reaches bob as the same rights value, "0010", that the moderator sent in the
    // previous test.
    EXPECT_EQ(told->rights, "0010");
    ASSERT_TRUE(WaitUntil([&] { return room->Members()->Find("bob")->NoVoice(); }));

    // Answers the kick's confirmation with yes.
    dialogs_.confirmAnswers = {true};
    room->MemberClicked(room->Members()->IndexOf("bob"), Qt::LeftButton);
    room->KickSelected();
    auto closed = Gets<cmd::CloseChat>(bob, [](const auto&) { return true; });
    ASSERT_TRUE(closed);
    // bob is told which room closed for him and who closed it.
    EXPECT_EQ(closed->room + "/" + closed->by, "Den/alice");
    ASSERT_TRUE(WaitUntil([&] { return !room->Members()->Knows("bob"); }));
}

}  // namespace
}  // namespace tarnix::test
