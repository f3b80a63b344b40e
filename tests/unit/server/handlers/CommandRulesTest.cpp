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
        BuildCommand("GetBInfo", {"alice"}),
        BuildCommand("GetCList", {"alice"}),
        BuildCommand("AddCList", {"alice", "carol"}),
        BuildCommand("DelCList", {"alice", "carol"}),
        BuildCommand("PrivMsg", {"bob", "alice", "hi", "w", ""}),
        BuildCommand("PrivFile", {"bob", "alice", "a.txt", "1 B"}),
        BuildCommand("GetInfo", {"bob"}),
        BuildCommand("GetPhoto", {"bob"}),
        BuildCommand("SetInfo", {"alice", "alice", "1", "Female", "28", ""}),
        BuildCommand("Find", {"Name = 'bob'", ""}),
        BuildCommand("GetHist", {"", "bob"}),
    };
    User stranger = Connect();
    for (const std::string& request : requests) {
        const std::uint64_t before = Dropped();
        Send(stranger, request);
        EXPECT_EQ(Dropped(), before + 1) << request;
        EXPECT_TRUE(Received(stranger).empty()) << request;
    }
    Send(stranger, BuildCommand("p", {""}));
    EXPECT_EQ(Dropped(), std::size(requests));

    User alice = LogOn("alice", "alice123");
    for (const std::string& request : requests) {
        Send(alice, request);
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
        {BuildCommand("GetBInfo", {"bob"}), {}},
        {BuildCommand("GetBInfo", {""}), {}},
        {BuildCommand("GetBInfo", {"ALICE"}), {"RGetBInfo", "RGetBInfo", "RGetBInfo"}},
        {BuildCommand("GetAllOnLine", {"bob"}), {}},
        {BuildCommand("GetAllOnLine", {"alice"}), {"OnLine"}},
        {BuildCommand("GetCList", {"bob"}), {}},
        {BuildCommand("GetCList", {"Alice"}), {"CLOnLine", "CLOffLine"}},
        {BuildCommand("AddCList", {"bob", "O'Brien"}), {}},
        {BuildCommand("DelCList", {"bob", "alice"}), {}},
        {BuildCommand("PrivMsg", {"bob", "carol", "forged", "w", ""}), {}},
        {BuildCommand("PrivMsg", {"bob", "alice", "real", "w", ""}), {"RPrivMsg"}},
        {BuildCommand("PrivFile", {"bob", "carol", "a.txt", "1 B"}), {}},
        {BuildCommand("GetHList", {"1", "bob"}), {}},
        {BuildCommand("GetHList", {"1", "alice"}), {"HList"}},
        {BuildCommand("NoSuchCommand", {"alice"}), {}},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = Dropped();
        Send(alice, c.request);
        EXPECT_EQ(Names(Received(alice)), c.answer) << c.request;
        EXPECT_EQ(Dropped(), before + (c.answer.empty() ? 1 : 0)) << c.request;
    }
    // Only the real message reached bob.
    const std::vector<Command> atBob = Received(bob);
    ASSERT_EQ(atBob.size(), 1u);
    EXPECT_EQ(atBob[0].Field(2), "real");
}

}  // namespace
}  // namespace tarnix::server::testing
