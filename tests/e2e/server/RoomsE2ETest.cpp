// SPDX-License-Identifier: MIT
// Rooms on a real tarnixd, bots as the users: a locked room entered with the wrong and the
// right password, lines both ways, an invitation, members leaving by every road, restarts,
// unseen entries and the lines the server refuses to pass on.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"
#include "rooms/RoomText.h"

namespace tarnix::testbot {
namespace {

class RoomsE2ETest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start(const std::filesystem::path& dir = {}) {
        TarnixdProcess::Options options;
        options.extraArgs = {"--seed-demo"};
        options.dir = dir;
        // A stopped server's object owns its folder, which a restart reuses.
        stopped_ = std::move(server_);
        server_ = std::make_unique<TarnixdProcess>(options);
        ASSERT_TRUE(server_->Start()) << server_->Error();
    }

    std::unique_ptr<Bot> Online(const std::string& nick, const std::string& password) {
        auto bot = std::make_unique<Bot>();
        EXPECT_TRUE(bot->Connect(server_->ChatPort()));
        EXPECT_TRUE(bot->LoginOk(nick, password)) << nick;
        return bot;
    }

    // Enters the room and waits for the answer; the room's voice type comes with it.
    static bool Enter(Bot& bot, const std::string& group, const std::string& room,
                      const std::string& password = "", const std::string& invisible = "0") {
        bot.Send(cmd::JoinRoom{bot.Nick(), group, room, password, invisible, ""});
        return bot.WaitFor<cmd::RJoinRoom>([&](const auto& r) { return r.room == room; }) &&
               bot.WaitFor<cmd::SetVoiceType>();
    }

    static cmd::ChatMsg Line(const std::string& room, const std::string& nick,
                             const std::string& text) {
        return {room, nick, RoomTextHeader("#000000", nick) + text};
    }

    // Everything that arrives before the first command called `until`, which is taken too.
    static std::vector<Command> Before(Bot& bot, std::string_view until) {
        std::vector<Command> seen;
        const auto marker = bot.WaitFor([&](const Command& c) {
            if (c.name == until) return true;
            seen.push_back(c);
            return false;
        });
        EXPECT_TRUE(marker) << until;
        bot.TakePending();
        return seen;
    }

    static std::vector<std::string> RoomNames(Bot& bot, const std::string& group) {
        bot.Send(cmd::GetRooms{group});
        std::vector<std::string> names;
        // The answer is one transmission; the marker after it comes in the next.
        bot.Send(cmd::GetBInfo{bot.Nick()});
        for (const Command& c : Before(bot, "RGetBInfo"))
            if (cmd::RGetRooms r; cmd::Decode(c, r)) names.push_back(r.room);
        return names;
    }

    std::unique_ptr<TarnixdProcess> stopped_, server_;  // the running one goes first
};

TEST_F(RoomsE2ETest, LockedRoomPasswordLinesAndInvitation) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    auto carol = Online("carol", "carol123");

    alice->Send(cmd::NewRoom{"General", "Den", "secret1", "alice", "0", ""});
    auto made = alice->WaitFor<cmd::RNewRoom>();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->result + made->roomOrCode + made->lockOrRoom, "OKDen1");
    ASSERT_TRUE(Enter(*alice, "General", "Den"));

    bob->Send(cmd::GetRooms{"General"});
    auto listed = bob->WaitFor<cmd::RGetRooms>([](const auto& r) { return r.room == "Den"; });
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->users + listed->lock + listed->status, "110");

    bob->Send(cmd::JoinRoom{"bob", "General", "Den", "guess", "0", ""});
    EXPECT_TRUE(bob->WaitFor<cmd::RJoinRNO>());
    ASSERT_TRUE(Enter(*bob, "General", "Den", "secret1"));
    EXPECT_TRUE(alice->WaitFor<cmd::ChatOnLine>([](const auto& m) { return m.nickname == "bob"; }));
    bob->Send(cmd::GetChatUsers{"Den"});
    auto first = bob->WaitFor<cmd::ChatOnLine>();
    auto second = bob->WaitFor<cmd::ChatOnLine>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->nickname + first->owner + second->nickname + second->owner, "alice1bob0");

    // Lines both ways reach both, the sender's own included.
    alice->Send(Line("Den", "alice", "hi |01 http://example.com/"));
    bob->Send(Line("Den", "bob", "hello"));
    for (Bot* b : {alice.get(), bob.get()}) {
        EXPECT_TRUE(b->WaitFor<cmd::ChatMsg>([](const auto& m) {
            return m.sender == "alice" && m.html.ends_with("hi |01 http://example.com/");
        }));
        EXPECT_TRUE(b->WaitFor<cmd::ChatMsg>([](const auto& m) { return m.sender == "bob"; }));
    }

    bob->Send(cmd::Invite{"carol", "bob", "General", "Den"});
    auto invitation = carol->WaitFor<cmd::Invite>();
    ASSERT_TRUE(invitation);
    EXPECT_EQ(invitation->inviter + "/" + invitation->group + "/" + invitation->room,
              "bob/General/Den");
    EXPECT_TRUE(Enter(*carol, invitation->group, invitation->room, "secret1"));
}

TEST_F(RoomsE2ETest, MembersLeaveByEveryRoadAndTheEmptyTemporaryRoomGoes) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    auto carol = Online("carol", "carol123");
    alice->Send(cmd::NewRoom{"Sports", "Bench", "", "alice", "0", ""});
    ASSERT_TRUE(alice->WaitFor<cmd::RNewRoom>());
    for (Bot* b : {alice.get(), bob.get(), carol.get()}) ASSERT_TRUE(Enter(*b, "Sports", "Bench"));

    // A connection that drops.
    bob.reset();
    EXPECT_TRUE(alice->WaitFor<cmd::ChatOffLine>(
        [](const auto& m) { return m.nickname == "bob" && m.room == "Bench"; }));
    // A second logon of carol ends her first session, which leaves the room.
    auto carolAgain = Online("carol", "carol123");
    EXPECT_TRUE(carol->WaitFor<cmd::AlreadyLogin>());
    EXPECT_TRUE(
        alice->WaitFor<cmd::ChatOffLine>([](const auto& m) { return m.nickname == "carol"; }));
    // The last member leaves: the temporary room is gone, the permanent one stays.
    // Sessions take turns, so carol asks once alice's own next answer shows the exit done.
    alice->Send(cmd::ExitRoom{"alice", "Sports", "Bench"});
    EXPECT_EQ(RoomNames(*alice, "Sports"), std::vector<std::string>{"Football"});
    EXPECT_EQ(RoomNames(*carolAgain, "Sports"), std::vector<std::string>{"Football"});
}

TEST_F(RoomsE2ETest, ARestartKeepsPermanentRoomsOnly) {
    {
        auto moderator = Online("moderator", "moderator123");
        moderator->Send(cmd::NewRoom{"Music", "Opera", "aria99", "moderator", "1", ""});
        ASSERT_TRUE(moderator->WaitFor<cmd::RNewRoom>());
        moderator->Send(cmd::NewRoom{"Music", "Jam", "", "moderator", "0", ""});
        ASSERT_TRUE(moderator->WaitFor<cmd::RNewRoom>());
        ASSERT_TRUE(Enter(*moderator, "Music", "Jam"));
    }
    const std::filesystem::path dir = server_->Dir();
    EXPECT_EQ(server_->Stop(), 0);
    Start(dir);

    auto bob = Online("bob", "bob123");
    EXPECT_EQ(RoomNames(*bob, "Music"), (std::vector<std::string>{"Jazz Club", "Opera"}));
    bob->Send(cmd::JoinRoom{"bob", "Music", "Opera", "aria", "0", ""});
    EXPECT_TRUE(bob->WaitFor<cmd::RJoinRNO>());
    EXPECT_TRUE(Enter(*bob, "Music", "Opera", "aria99"));
}

TEST_F(RoomsE2ETest, OnlyModeratorsEnterUnseen) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    auto moderator = Online("moderator", "moderator123");
    ASSERT_TRUE(Enter(*alice, "General", "Lobby"));

    ASSERT_TRUE(Enter(*bob, "General", "Lobby", "", "1"));
    auto seen = alice->WaitFor<cmd::ChatOnLine>([](const auto& m) { return m.nickname == "bob"; });
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->invisible, "0");

    ASSERT_TRUE(Enter(*moderator, "General", "Lobby", "", "1"));
    // The moderator's next words to alice come after anything his entry would have sent her.
    moderator->Send(cmd::PrivMsg{"alice", "moderator", "here", "w", ""});
    for (const Command& c : Before(*alice, "PrivMsg")) EXPECT_NE(c.name, "ChatOnLine");
}

TEST_F(RoomsE2ETest, ForgedMutedAndOutsideLinesAreDropped) {
    // carol may not write (the first restriction); the store is read at her logon.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server_->DbPath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    EXPECT_EQ(sqlite3_exec(db, "UPDATE users SET restrictions = '1000' WHERE nickname = 'carol'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    auto carol = Online("carol", "carol123");
    auto outsider = Online("O'Brien", "obrien123");
    for (Bot* b : {alice.get(), bob.get(), carol.get()}) ASSERT_TRUE(Enter(*b, "General", "Lobby"));
    alice->TakePending();

    // Each sender's own next command marks where a relayed line would have been.
    bob->Send(cmd::ChatMsg{"Lobby", "bob", RoomTextHeader("#000000", "alice") + "forged"});
    bob->Send(Line("Lobby", "bob", "real"));
    carol->Send(Line("Lobby", "carol", "muted"));
    carol->Send(cmd::Invite{"alice", "carol", "General", "Lobby"});
    outsider->Send(Line("Lobby", "O'Brien", "outside"));
    outsider->Send(cmd::PrivMsg{"alice", "O'Brien", "marker", "w", ""});

    // Once all three markers are in, every line the server passed on is in too.
    std::vector<std::string> lines;
    int markers = 0;
    alice->WaitFor([&](const Command& c) {
        cmd::ChatMsg m;
        const bool line = cmd::Decode(c, m);
        if (line) lines.push_back(m.sender + ": " + m.html);
        if (c.name == "Invite" || c.name == "PrivMsg" || (line && m.html.ends_with("real")))
            ++markers;
        return markers == 3;
    });
    EXPECT_EQ(lines, std::vector<std::string>{"bob: " + Line("Lobby", "bob", "real").html});

    // The drops are counted per session and logged when it ends.
    bob.reset();
    carol.reset();
    outsider.reset();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (const char* nick : {"bob", "carol", "O'Brien"}) {
        const std::string logged =
            std::string("session ") + nick + " from 127.0.0.1 had 1 dropped commands";
        while (server_->LogText().find(logged) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(server_->LogText().find(logged), std::string::npos) << server_->LogText();
    }
}

}  // namespace
}  // namespace tarnix::testbot
