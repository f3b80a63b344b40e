// SPDX-License-Identifier: MIT
// Floor control and moderation on a real tarnixd, bots as the users: each voice type, the
// moderation a normal user or an owner may not do, a restriction that outlives the session,
// and drawings within and beyond the server's limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "protocol/pub.h"
#include "rooms/RoomText.h"

namespace tarnix::testbot {
namespace {

class FloorE2ETest : public ::testing::Test {
protected:
    void SetUp() override {
        TarnixdProcess::Options options;
        options.extraArgs = {"--seed-demo"};
        options.config = "[limits]\npicture_max_bytes = 4096\n";
        server_ = std::make_unique<TarnixdProcess>(options);
        ASSERT_TRUE(server_->Start()) << server_->Error();
    }

    std::unique_ptr<Bot> Online(const std::string& nick) {
        auto bot = std::make_unique<Bot>();
        EXPECT_TRUE(bot->Connect(server_->ChatPort()));
        EXPECT_TRUE(bot->LoginOk(nick, nick + "123")) << nick;
        return bot;
    }

    static std::string GroupOf(const std::string& room) {
        return room == "Jazz Club" ? "Music" : "General";
    }

    // Enters and waits until the room's answer is in; what came before is dropped.
    static std::optional<cmd::RJoinRoom> Enter(Bot& bot, const std::string& room) {
        bot.Send(cmd::JoinRoom{bot.Nick(), GroupOf(room), room, "", "0", ""});
        auto joined = bot.WaitFor<cmd::RJoinRoom>([&](const auto& r) { return r.room == room; });
        EXPECT_TRUE(bot.WaitFor<cmd::SetVoiceType>()) << room;
        return joined;
    }

    // Everything the bot got until the server has answered a marker sent now: what the
    // server did with the earlier commands is in, in order.
    static std::vector<Command> Settle(Bot& bot) {
        bot.Send(cmd::GetBInfo{bot.Nick()});
        std::vector<Command> seen;
        EXPECT_TRUE(bot.WaitFor([&](const Command& c) {
            if (c.name == "RGetBInfo") return true;
            if (c.name != "p") seen.push_back(c);
            return false;
        }));
        bot.TakePending();
        return seen;
    }
    // The floor commands among them, as "Name nickname".
    static std::vector<std::string> FloorSeen(Bot& bot) {
        std::vector<std::string> out;
        for (const Command& c : Settle(bot)) {
            if (cmd::SetMicToClient m; cmd::Decode(c, m)) out.push_back(c.name + " " + m.nickname);
            if (cmd::DelMicToClient m; cmd::Decode(c, m)) out.push_back(c.name + " " + m.nickname);
            if (cmd::SetHandToClient m; cmd::Decode(c, m)) out.push_back(c.name + " " + m.nickname);
        }
        return out;
    }

    static void Floor(Bot& bot, std::string_view what, const std::string& who,
                      const std::string& room) {
        bot.Send(what, {who, room, GroupOf(room)});
    }

    std::unique_ptr<TarnixdProcess> server_;
};

TEST_F(FloorE2ETest, FreeVoiceRaceHasOneWinner) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol");  // only watches
    for (Bot* b : {alice.get(), bob.get(), carol.get()}) ASSERT_TRUE(Enter(*b, "Lobby"));
    Settle(*carol);
    // Both press talk at once: SetMic and MicON in one transmission each.
    for (Bot* b : {alice.get(), bob.get()}) {
        std::string text = cmd::Encode(cmd::SetMic{b->Nick(), "Lobby", "General"});
        cmd::Append(text, cmd::MicON{b->Nick(), "Lobby", "General"});
        b->SendText(text);
    }
    Settle(*alice);
    Settle(*bob);
    const std::vector<std::string> atCarol = FloorSeen(*carol);
    ASSERT_EQ(atCarol.size(), 1u);
    EXPECT_TRUE(atCarol[0] == "SetMic alice" || atCarol[0] == "SetMic bob") << atCarol[0];

    // The loser cannot free the winner's microphone, nor give back one he lacks; the
    // winner can, and then the loser gets it.
    Bot& winner = atCarol[0] == "SetMic alice" ? *alice : *bob;
    Bot& loser = &winner == alice.get() ? *bob : *alice;
    Floor(loser, "DelMic", winner.Nick(), "Lobby");
    Floor(loser, "DelMic", loser.Nick(), "Lobby");
    Settle(loser);
    EXPECT_TRUE(FloorSeen(*carol).empty());
    Floor(winner, "DelMic", winner.Nick(), "Lobby");
    Settle(winner);
    Floor(loser, "SetMic", loser.Nick(), "Lobby");
    Settle(loser);
    EXPECT_EQ(FloorSeen(*carol),
              (std::vector<std::string>{"DelMic " + winner.Nick(), "SetMic " + loser.Nick()}));
}

TEST_F(FloorE2ETest, AdminVoiceGrantsAndRevokes) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto mod = Online("moderator");
    auto carol = Online("carol");  // only watches
    for (Bot* b : {alice.get(), bob.get(), mod.get(), carol.get()})
        ASSERT_TRUE(Enter(*b, "Help Desk"));
    Settle(*carol);
    Floor(*alice, "SetMic", "alice", "Help Desk");  // not by himself in admin voice
    Floor(*alice, "SetHand", "alice", "Help Desk");
    Settle(*alice);
    Floor(*bob, "SetHand", "bob", "Help Desk");
    Settle(*bob);
    Floor(*mod, "SetMic", "bob", "Help Desk");
    Floor(*mod, "SetMic", "alice", "Help Desk");
    Floor(*mod, "DelMic", "alice", "Help Desk");
    Settle(*mod);
    EXPECT_EQ(FloorSeen(*carol),
              (std::vector<std::string>{"SetHand alice", "SetHand bob", "SetMic bob", "DelMic bob",
                                        "SetMic alice", "DelMic alice"}));
}

TEST_F(FloorE2ETest, AutoVoiceServesTheNextHandOnReleaseAndDisconnect) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol");
    auto admin = Online("admin");  // only watches
    for (Bot* b : {alice.get(), bob.get(), carol.get(), admin.get()})
        ASSERT_TRUE(Enter(*b, "Jazz Club"));
    Settle(*admin);
    Floor(*alice, "SetHand", "alice", "Jazz Club");
    EXPECT_EQ(FloorSeen(*alice), (std::vector<std::string>{"SetHand alice", "SetMic alice"}));
    Floor(*bob, "SetHand", "bob", "Jazz Club");
    Settle(*bob);
    Floor(*carol, "SetHand", "carol", "Jazz Club");
    Settle(*carol);
    // The bots never send SetMic themselves: the server moves the line on.
    Floor(*alice, "DelMic", "alice", "Jazz Club");
    Settle(*alice);
    bob->Disconnect();
    EXPECT_TRUE(
        carol->WaitFor<cmd::SetMicToClient>([](const auto& m) { return m.nickname == "carol"; }));
    EXPECT_EQ(
        FloorSeen(*admin),
        (std::vector<std::string>{"SetHand alice", "SetMic alice", "SetHand bob", "SetHand carol",
                                  "DelMic alice", "SetMic bob", "DelMic bob", "SetMic carol"}));
}

TEST_F(FloorE2ETest, NormalUsersAndOwnersModerateNoFurtherThanAllowed) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto mod = Online("moderator");
    alice->Send(cmd::NewRoom{"General", "Den", "", "alice", "0", ""});
    ASSERT_TRUE(alice->WaitFor<cmd::RNewRoom>());
    for (Bot* b : {alice.get(), bob.get(), mod.get()}) ASSERT_TRUE(Enter(*b, "Den"));
    Settle(*alice);
    Settle(*mod);
    // bob is nobody here; alice owns the room but the moderator is protected.
    bob->Send(cmd::KikUser{"alice"});
    bob->Send(cmd::SetRDot{"alice", "1111"});
    bob->Send(cmd::DelRoom{"General", "Den"});
    bob->Send(cmd::ClearChat{"General", "Den"});
    bob->Send(cmd::SetVoiceType{"2", "Den"});
    alice->Send(cmd::KikUser{"moderator"});
    alice->Send(cmd::SetRDot{"moderator", "1111"});
    Settle(*bob);  // bob's attempts are handled (in order)
    EXPECT_TRUE(Settle(*alice).empty());
    EXPECT_TRUE(Settle(*mod).empty());

    alice->Send(cmd::KikUser{"bob"});
    auto closed = bob->WaitFor<cmd::CloseChat>();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->room + "/" + closed->by, "Den/alice");
    EXPECT_TRUE(mod->WaitFor<cmd::ChatOffLine>([](const auto& m) { return m.nickname == "bob"; }));
}

TEST_F(FloorE2ETest, ARestrictionSurvivesLoggingOnAgain) {
    auto mod = Online("moderator");
    {
        auto bob = Online("bob");
        ASSERT_TRUE(Enter(*bob, "Lobby"));
        ASSERT_TRUE(Enter(*mod, "Lobby"));
        mod->Send(cmd::SetRDot{"bob", "0011"});
        auto told = bob->WaitFor<cmd::SetRDot>();
        ASSERT_TRUE(told);
        EXPECT_EQ(told->nickname + told->rights, "bob0011");
    }
    auto bob = std::make_unique<Bot>();
    ASSERT_TRUE(bob->Connect(server_->ChatPort()));
    auto logon = bob->Login("bob", "bob123");
    ASSERT_TRUE(logon);
    EXPECT_EQ(logon->restrictions, "0011");
    auto joined = Enter(*bob, "Lobby");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->restrictions, "0011");
    Settle(*mod);
    Floor(*bob, "SetHand", "bob", "Lobby");
    Floor(*bob, "SetMic", "bob", "Lobby");
    Settle(*bob);
    EXPECT_TRUE(FloorSeen(*mod).empty());
}

TEST_F(FloorE2ETest, DrawingsWithinTheLimitArriveAndLargerOnesAreDropped) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    for (Bot* b : {alice.get(), bob.get()}) ASSERT_TRUE(Enter(*b, "Lobby"));
    Settle(*alice);
    const std::string header = RoomTextHeader("#000000", "alice");
    const std::string big = "GIF89a" + std::string(4096, '\x9A');  // 4102 bytes
    const std::string small = "GIF89a" + std::string(100, '\x9C');
    alice->Send(cmd::ChatMsg{"Lobby", "alice", header, EscapeBinaryField(big)});
    alice->Send(cmd::ChatMsg{"Lobby", "alice", header, EscapeBinaryField(small)});
    std::vector<std::string> pictures;
    // The sender is a member too: what reached her is what the room got.
    for (const Command& c : Settle(*alice))
        if (cmd::ChatMsg m; cmd::Decode(c, m)) pictures.push_back(UnescapeBinaryField(m.picture));
    EXPECT_EQ(pictures, std::vector<std::string>{small});
}

}  // namespace
}  // namespace tarnix::testbot
