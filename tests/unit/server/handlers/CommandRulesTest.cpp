// SPDX-License-Identifier: MIT
// What every command passes before its handler runs: a logged-on session, and a field
// that names the sender's own nickname. A command that fails is dropped without a word.
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

using CommandRulesTest = ChatFixture;

std::vector<std::string> Names(const std::vector<Command>& commands) {
    std::vector<std::string> names;
    for (const Command& c : commands) names.push_back(c.name);
    return names;
}

TEST_F(CommandRulesTest, OnlyLogonRegistrationAndKeepAliveComeBeforeLogon) {
    // Each of these gets an answer once logged on (checked below), none before.
    const std::string requests[] = {
        cmd::Encode(cmd::GetBInfo{"alice"}),
        cmd::Encode(cmd::GetCList{"alice"}),
        cmd::Encode(cmd::AddCList{"alice", "carol"}),
        cmd::Encode(cmd::DelCList{"alice", "carol"}),
        cmd::Encode(cmd::PrivMsg{"bob", "alice", "hi", "w", ""}),
        cmd::Encode(cmd::PrivFile{"bob", "alice", "a.txt", "1 B"}),
        cmd::Encode(cmd::GetInfo{"bob"}),
        cmd::Encode(cmd::GetPhoto{"bob"}),
        cmd::Encode(cmd::SetInfo{"alice", "alice", "1", "Female", "28", ""}),
        cmd::Encode(cmd::Find{"Name = 'bob'", ""}),
        cmd::Encode(cmd::GetHist{"", "bob"}),
    };
    User stranger = Connect();
    for (const std::string& request : requests) {
        const std::uint64_t before = Dropped();
        SendText(stranger, request);
        EXPECT_EQ(Dropped(), before + 1) << request;
        EXPECT_TRUE(Received(stranger).empty()) << request;
    }
    Send(stranger, cmd::KeepAlive{""});
    EXPECT_EQ(Dropped(), std::size(requests));

    User alice = LogOn("alice", "alice123");
    for (const std::string& request : requests) {
        SendText(alice, request);
        EXPECT_FALSE(Received(alice).empty()) << request;
    }
    EXPECT_EQ(Dropped(), std::size(requests));
}

TEST_F(CommandRulesTest, OwnNameFieldsMustNameTheSender) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(alice);
    struct Case {
        std::string request;
        std::vector<std::string> answer;  // empty: dropped
    };
    const Case cases[] = {
        {cmd::Encode(cmd::GetBInfo{"bob"}), {}},
        {cmd::Encode(cmd::GetBInfo{""}), {}},
        {cmd::Encode(cmd::GetBInfo{"ALICE"}), {"RGetBInfo", "RGetBInfo", "RGetBInfo"}},
        {cmd::Encode(cmd::GetAllOnLine{"bob"}), {}},
        {cmd::Encode(cmd::GetAllOnLine{"alice"}), {"OnLine"}},
        {cmd::Encode(cmd::GetCList{"bob"}), {}},
        {cmd::Encode(cmd::GetCList{"Alice"}), {"CLOnLine", "CLOffLine"}},
        {cmd::Encode(cmd::AddCList{"bob", "O'Brien"}), {}},
        {cmd::Encode(cmd::DelCList{"bob", "alice"}), {}},
        {cmd::Encode(cmd::PrivMsg{"bob", "carol", "forged", "w", ""}), {}},
        {cmd::Encode(cmd::PrivMsg{"bob", "alice", "real", "w", ""}), {"RPrivMsg"}},
        // To someone not online the message takes the store's path, checked the same.
        {cmd::Encode(cmd::PrivMsg{"nobody", "carol", "forged", "w", ""}), {}},
        {cmd::Encode(cmd::PrivMsg{"nobody", "alice", "real", "w", ""}), {"TechMsg"}},
        {cmd::Encode(cmd::PrivFile{"bob", "carol", "a.txt", "1 B"}), {}},
        {cmd::Encode(cmd::GetHList{"1", "bob"}), {}},
        // alice has written to bob (above), so she has one partner.
        {cmd::Encode(cmd::GetHList{"1", "alice"}), {"HList"}},
        {BuildCommand("NoSuchCommand", {"alice"}), {}},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = Dropped();
        SendText(alice, c.request);
        EXPECT_EQ(Names(Received(alice)), c.answer) << c.request;
        EXPECT_EQ(Dropped(), before + (c.answer.empty() ? 1 : 0)) << c.request;
    }
    // Only the real message reached bob.
    const std::vector<Command> atBob = Received(bob);
    ASSERT_EQ(atBob.size(), 1u);
    cmd::PrivMsgToClient message;
    ASSERT_TRUE(cmd::Decode(atBob[0], message));
    EXPECT_EQ(message.html, "real");
}

// A request cut short reads its missing fields as empty, so it is refused or dropped the
// way the same request with empty fields is.
TEST_F(CommandRulesTest, ShortRequestsAreAnsweredAsIfTheMissingFieldsWereEmpty) {
    User alice = LogOn("alice", "alice123");
    User stranger = Connect();
    struct Case {
        User* sender;
        std::string request;
        std::string answer;  // empty: dropped
    };
    const Case cases[] = {
        {&stranger, BuildCommand("Login", {"alice"}), cmd::Encode(cmd::RLogin{.result = "NO"})},
        {&stranger, BuildCommand("NewUser", {"newbie"}),
         cmd::Encode(cmd::RNewUser{"NO", "newbie", ""})},
        {&alice, BuildCommand("DelCList", {"alice"}), cmd::Encode(cmd::RDelCList{""})},
        {&alice, BuildCommand("Find", {}), cmd::Encode(cmd::RFind{.result = "NO"})},
        {&alice, BuildCommand("PrivMsg", {"bob"}), ""},
        {&alice, BuildCommand("GetInfo", {}), ""},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = Dropped();
        SendText(*c.sender, c.request);
        EXPECT_EQ(ReceivedText(*c.sender), c.answer) << c.request;
        EXPECT_EQ(Dropped(), before + (c.answer.empty() ? 1 : 0)) << c.request;
    }
}

}  // namespace
}  // namespace tarnix::server::testing
