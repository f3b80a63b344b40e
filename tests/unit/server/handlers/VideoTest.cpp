// SPDX-License-Identifier: MIT
// Who publishes video in a room, through the server's command handling: the announcements,
// what the room hears and keeps, and how leaving and restrictions end it.
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

// Each test starts with alice, bob and moderator logged on and sitting in Lobby, with every queue
// already drained by the joins.
class VideoTest : public ChatFixture {
protected:
    // The password is the nickname followed by "123". Entering one by one means the earlier users'
    // join notices are drained along with each later join.
    void SetUp() override {
        for (const char* nick : {"alice", "bob", "moderator"})
            users_.push_back(LogOn(nick, std::string(nick) + "123"));
        for (User& u : users_) Enter(u, "Lobby");
    }

    User& alice() { return users_[0]; }
    User& bob() { return users_[1]; }
    User& mod() { return users_[2]; }

    // Joins a room of the "General" group and then drops whatever the join produced for every
    // tracked user. The later expectations therefore see only what follows. The invisible argument
    // goes into the join as given, and the tests pass "1" for an unseen entry.
    void Enter(User& u, const std::string& room, const std::string& invisible = "0") {
        Send(u, cmd::JoinRoom{Nick(u), "General", room, "", invisible, ""});
        DrainAll();
    }
    // Receiving discards what is queued, so the next read starts empty.
    void DrainAll() {
        for (User& u : users_) Received(u);
    }
    // Reads alice's text and requires every other tracked user to have received exactly the same.
    // An empty result means nobody was sent anything.
    std::string SameForAll() {
        const std::string text = ReceivedText(users_[0]);
        for (std::size_t i = 1; i < users_.size(); ++i)
            EXPECT_EQ(ReceivedText(users_[i]), text) << Nick(users_[i]);
        return text;
    }
    // Reads room state rather than traffic. A missing room or a non-member counts as not
    // publishing.
    bool Publishes(const User& u, const std::string& room) {
        Room* r = chat_->Rooms().Find(room);
        const RoomMember* m = r ? r->Find(*u.client) : nullptr;
        return m && m->video;
    }

    // The order is alice, bob, moderator, which the accessors above rely on by index.
    std::vector<User> users_;
};

TEST_F(VideoTest, AnnouncementsReachTheRoomAndAreKept) {
    Send(alice(), cmd::VCapON{"alice", "Lobby"});
    // The announcement comes back to alice as well, since she is one of those compared.
    EXPECT_EQ(SameForAll(), Texts(cmd::VCapON{"alice", "Lobby"}));
    EXPECT_TRUE(Publishes(alice(), "Lobby"));
    Send(bob(), cmd::VCapON{"bob", "Lobby"});
    DrainAll();

    // A member who comes later asks once the video connection is up: one transmission.
    User carol = LogOn("carol", "carol123");
    // Carol is not in users_, so DrainAll and SameForAll never read or empty her queue.
    Send(carol, cmd::JoinRoom{"carol", "General", "Lobby", "", "0", ""});
    Received(carol);
    Send(carol, cmd::GetChatUsers{"Lobby"});
    const std::vector<Command> joined = Received(carol);
    // Decode fails on any command other than ChatOnLine, so this finds alice's own line among
    // whatever the listing returned.
    const auto line = std::find_if(joined.begin(), joined.end(), [](const Command& c) {
        cmd::ChatOnLine m;
        return cmd::Decode(c, m) && m.nickname == "alice";
    });
    ASSERT_NE(line, joined.end());
    cmd::ChatOnLine aliceLine;
    cmd::Decode(*line, aliceLine);
    // "1" in the video field is how the user list marks a publisher.
    EXPECT_EQ(aliceLine.video, "1");
    // Both announcements must come back in a single frame, so the frame count grows by exactly
    // one.
    const std::size_t frames = carol.conn->frames.size();
    Send(carol, cmd::GetVideoUsers{"Lobby", "carol"});
    EXPECT_EQ(ReceivedText(carol),
              Texts(cmd::VCapON{"alice", "Lobby"}, cmd::VCapON{"bob", "Lobby"}));
    EXPECT_EQ(carol.conn->frames.size(), frames + 1);

    DrainAll();
    Send(alice(), cmd::VCapOFF{"alice", "Lobby"});
    EXPECT_EQ(SameForAll(), Texts(cmd::VCapOFF{"alice", "Lobby"}));
    EXPECT_FALSE(Publishes(alice(), "Lobby"));
    // Stopping twice says nothing more.
    Send(alice(), cmd::VCapOFF{"alice", "Lobby"});
    // The second stop is already off, and nobody is sent anything.
    EXPECT_EQ(SameForAll(), "");
}

TEST_F(VideoTest, RequestsOutsideTheRulesAreDropped) {
    // Gives the moderator a room in another group that alice has not joined, for the cases that
    // name Football.
    Send(mod(), cmd::JoinRoom{"moderator", "Sports", "Football", "", "0", ""});
    DrainAll();
    struct Case {
        const char* what;
        std::function<void()> send;
    };
    const std::vector<Case> cases = {
        {"another's name",
         [&] {
             Send(bob(), cmd::VCapON{"alice", "Lobby"});
         }},
        {"a room it is not in",
         [&] {
             Send(alice(), cmd::VCapON{"alice", "Football"});
         }},
        {"no such room",
         [&] {
             Send(alice(), cmd::VCapON{"alice", "Nowhere"});
         }},
        {"off in another's name",
         [&] {
             Send(bob(), cmd::VCapOFF{"alice", "Lobby"});
         }},
        {"users of a room it is not in",
         [&] {
             Send(alice(), cmd::GetVideoUsers{"Football", "alice"});
         }},
        {"watching one who does not publish",
         [&] {
             // Bob has not announced yet, so alice asks to watch a member who is not publishing.
             Send(alice(), cmd::VCapFrom{"alice", "bob", "1"});
         }},
        {"watching nobody",
         [&] {
             Send(alice(), cmd::VCapFrom{"alice", "nobody", "1"});
         }},
    };
    // Each case must count exactly one drop and reach none of the three users.
    for (const Case& c : cases) {
        const std::uint64_t before = Dropped();
        c.send();
        EXPECT_EQ(Dropped(), before + 1) << c.what;
        for (User& u : users_) EXPECT_EQ(ReceivedText(u), "") << c.what << " to " << Nick(u);
    }
    EXPECT_FALSE(Publishes(alice(), "Lobby"));

    // Watching a publisher is checked and goes no further.
    Send(bob(), cmd::VCapON{"bob", "Lobby"});
    DrainAll();
    const std::uint64_t before = Dropped();
    // Once bob publishes, the request neither counts as dropped nor produces traffic for anyone.
    Send(alice(), cmd::VCapFrom{"alice", "bob", "2"});
    EXPECT_EQ(Dropped(), before);
    EXPECT_EQ(SameForAll(), "");
}

TEST_F(VideoTest, RestrictedOrInvisibleMembersDoNotPublish) {
    // After this rights string, bob's announcement below is refused without a word to anyone.
    Send(mod(), cmd::SetRDot{"bob", "0100"});
    DrainAll();
    Send(bob(), cmd::VCapON{"bob", "Lobby"});
    EXPECT_EQ(SameForAll(), "");
    EXPECT_FALSE(Publishes(bob(), "Lobby"));

    // An unseen member would show itself.
    Send(mod(), cmd::ExitRoom{"moderator", "General", "Lobby"});
    // The moderator leaves and comes back unseen; announcing would reveal him, so it is refused.
    Enter(mod(), "Lobby", "1");
    Send(mod(), cmd::VCapON{"moderator", "Lobby"});
    EXPECT_EQ(SameForAll(), "");

    // A publisher restricted from video (or from everything) stops, and the room hears it.
    for (const char* rights : {"0100", "0001"}) {
        // Rights are reset to "0000" first so that alice can publish again before each
        // restriction.
        Send(mod(), cmd::SetRDot{"alice", "0000"});
        Send(alice(), cmd::VCapON{"alice", "Lobby"});
        DrainAll();
        Send(mod(), cmd::SetRDot{"alice", rights});
        // The room hears the rights change first and then alice's stop.
        EXPECT_EQ(SameForAll(),
                  Texts(cmd::SetRDot{"alice", rights}, cmd::VCapOFF{"alice", "Lobby"}))
            << rights;
        EXPECT_FALSE(Publishes(alice(), "Lobby")) << rights;
    }
    // No voice leaves video alone.
    Send(mod(), cmd::SetRDot{"alice", "0000"});
    Send(alice(), cmd::VCapON{"alice", "Lobby"});
    DrainAll();
    // After this rights string alice keeps publishing, and the room hears only the change.
    Send(mod(), cmd::SetRDot{"alice", "0010"});
    EXPECT_EQ(SameForAll(), Texts(cmd::SetRDot{"alice", "0010"}));
    EXPECT_TRUE(Publishes(alice(), "Lobby"));
}

TEST_F(VideoTest, LeavingOrEndingTheSessionStopsPublishing) {
    Send(alice(), cmd::VCapON{"alice", "Lobby"});
    Send(bob(), cmd::VCapON{"bob", "Lobby"});
    DrainAll();
    // Alice's own queue is not checked; the others hear the stop before she goes offline.
    Send(alice(), cmd::ExitRoom{"alice", "General", "Lobby"});
    const std::string toOthers =
        Texts(cmd::VCapOFF{"alice", "Lobby"}, cmd::ChatOffLine{"alice", "Lobby"});
    EXPECT_EQ(ReceivedText(bob()), toOthers);
    EXPECT_EQ(ReceivedText(mod()), toOthers);

    // A connection that ends: the room hears it before the user goes offline.
    chat_->Detach(bob().client);
    const std::string text = ReceivedText(mod());
    EXPECT_EQ(text.rfind(Texts(cmd::VCapOFF{"bob", "Lobby"}, cmd::ChatOffLine{"bob", "Lobby"}), 0),
              0u)
        << text;
}

}  // namespace
}  // namespace tarnix::server::testing
