// SPDX-License-Identifier: MIT
// Rooms on the server: the directory, creating and entering rooms, the member list in floor
// order, leaving in every way a session can, room lines and invitations. The demo data has
// the groups General (Lobby, Help Desk), Music (Jazz Club) and Sports (Football), all
// permanent and open; alice and bob are normal users, carol paid, moderator and admin what
// their names say.
#include "rooms/RoomText.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

class RoomsTest : public ChatFixture {
protected:
    // A room line as the client formats it.
    static std::string Line(std::string_view nick, std::string_view text = "hello") {
        return RoomTextHeader("#000000", nick) + std::string(text);
    }

    void Join(User& u, const std::string& room, const std::string& password = "",
              const std::string& invisible = "0", const std::string& adminCode = "") {
        Send(u, cmd::JoinRoom{Nick(u), "General", room, password, invisible, adminCode});
    }

    // The user enters and every reply is taken.
    void Enter(User& u, const std::string& room, const std::string& password = "") {
        Join(u, room, password);
        const std::string text = ReceivedText(u);
        ASSERT_TRUE(text.starts_with(cmd::Encode(cmd::RJoinRoom{}).substr(0, 10))) << text;
    }

    void NewRoom(User& u, const std::string& group, const std::string& room,
                 const std::string& password = "", const std::string& permanent = "0",
                 const std::string& adminCode = "") {
        Send(u, cmd::NewRoom{group, room, password, Nick(u), permanent, adminCode});
    }

    static cmd::ChatOnLine Member(const User& u, const std::string& room, bool owner = false,
                                  bool invisible = false, bool hand = false, bool mic = false) {
        const Account& a = u.client->account;
        return {a.nickname,
                room,
                owner ? "1" : "0",
                std::to_string(a.type),
                a.restrictions,
                hand ? "1" : "0",
                mic ? "1" : "0",
                std::to_string(a.color),
                invisible ? "1" : "0",
                "0",
                std::to_string(a.id)};
    }

    static std::string Joined(const User& u, const std::string& room, const std::string& group,
                              bool owner = false) {
        const Account& a = u.client->account;
        return cmd::Encode(cmd::RJoinRoom{.room = room,
                                          .owner = owner ? "1" : "0",
                                          .group = group,
                                          .type = std::to_string(a.type),
                                          .restrictions = a.restrictions,
                                          .color = std::to_string(a.color),
                                          .userId = std::to_string(a.id)});
    }

    // Takes what the users were sent so far (the presence of later logons, for one).
    template <class... U>
    void Drain(U&... users) {
        (Received(users), ...);
    }

    // alice and bob in the Lobby, carol in Football, with all they were sent so far taken.
    struct Three {
        User alice, bob, carol;
    };
    Three LobbyAndFootball() {
        Three t{LogOn("alice", "alice123"), LogOn("bob", "bob123"), LogOn("carol", "carol123")};
        Drain(t.alice, t.bob, t.carol);
        Enter(t.alice, "Lobby");
        Enter(t.bob, "Lobby");
        Enter(t.carol, "Football");
        Drain(t.alice, t.bob, t.carol);
        return t;
    }

    std::string RoomList(User& u, const std::string& group) {
        Send(u, cmd::GetRooms{group});
        return ReceivedText(u);
    }
};

TEST_F(RoomsTest, DirectoryListsGroupsAndRoomsInOneTransmission) {
    User alice = LogOn("alice", "alice123");
    Drain(alice);
    const std::size_t frames = alice.conn->frames.size();
    Send(alice, cmd::GetGroups{"alice"});
    EXPECT_EQ(alice.conn->frames.size(), frames + 1);
    EXPECT_EQ(ReceivedText(alice),
              Texts(cmd::RGetGroups{"General", "2"}, cmd::RGetGroups{"Music", "1"},
                    cmd::RGetGroups{"Sports", "1"}));

    User bob = LogOn("bob", "bob123");
    Drain(alice, bob);
    Enter(bob, "Lobby");
    NewRoom(alice, "General", "Secret", "pw123");
    EXPECT_EQ(ReceivedText(alice), cmd::Encode(cmd::RNewRoom{"OK", "Secret", "1"}));
    EXPECT_EQ(RoomList(alice, "General"), Texts(cmd::RGetRooms{"Lobby", "1", "0", "1"},
                                                cmd::RGetRooms{"Help Desk", "0", "0", "1"},
                                                cmd::RGetRooms{"Secret", "0", "1", "0"}));
    // An unknown group and a group without rooms both read "NO", alone.
    EXPECT_EQ(RoomList(alice, "Nowhere"), cmd::Encode(cmd::RGetRooms{.room = "NO"}));
}

TEST_F(RoomsTest, NewRoomRules) {
    User alice = LogOn("alice", "alice123");
    User carol = LogOn("carol", "carol123");
    User moderator = LogOn("moderator", "moderator123");
    Drain(alice, carol, moderator);
    struct Case {
        User* who;
        std::string group, room, permanent;
        std::string answer;
        std::string listedStatus;  // in GetRooms of the group; empty: not listed
    };
    const std::string tooLong(33, 'x');
    const Case cases[] = {
        {&alice, "Music", "Alice's", "0", Texts(cmd::RNewRoom{"OK", "Alice's", "0"}), "0"},
        // A normal or paid user owns one room at a time.
        {&alice, "Music", "Second", "0", Texts(cmd::RNewRoom{"NO", "2", "Alice's"}), ""},
        // Only moderators and administrators make permanent rooms; a normal user's request
        // for one gets a temporary room.
        {&carol, "Music", std::string(32, 'c'), "1",
         Texts(cmd::RNewRoom{"OK", std::string(32, 'c'), "0"}), "0"},
        {&moderator, "Music", "Stage", "1", Texts(cmd::RNewRoom{"OK", "Stage", "0"}), "1"},
        {&moderator, "Music", "Stage Two", "0", Texts(cmd::RNewRoom{"OK", "Stage Two", "0"}), "0"},
        // Bad and taken names, unknown groups.
        {&moderator, "Music", "stage", "1", Texts(cmd::RNewRoom{"NO", "1", "stage"}), ""},
        {&moderator, "Music", "JAZZ CLUB", "1", Texts(cmd::RNewRoom{"NO", "1", "JAZZ CLUB"}), ""},
        {&moderator, "Music", "", "1", Texts(cmd::RNewRoom{"NO", "1", ""}), ""},
        {&moderator, "Music", tooLong, "1", Texts(cmd::RNewRoom{"NO", "1", tooLong}), ""},
        {&moderator, "Music", "No", "1", Texts(cmd::RNewRoom{"NO", "1", "No"}), ""},
        {&moderator, "Music", "all", "1", Texts(cmd::RNewRoom{"NO", "1", "all"}), ""},
        {&moderator, "Music", "tab\there", "1", Texts(cmd::RNewRoom{"NO", "1", "tab\there"}), ""},
        {&moderator, "Music", "mark\xAE", "1", Texts(cmd::RNewRoom{"NO", "1", "mark\xAE"}), ""},
        {&moderator, "Music", "mark\xA9", "1", Texts(cmd::RNewRoom{"NO", "1", "mark\xA9"}), ""},
        {&moderator, "Musik", "Elsewhere", "1", Texts(cmd::RNewRoom{"NO", "1", "Elsewhere"}), ""},
    };
    for (const Case& c : cases) {
        NewRoom(*c.who, c.group, c.room, "", c.permanent);
        EXPECT_EQ(ReceivedText(*c.who), c.answer) << c.room;
        const std::string rooms = RoomList(moderator, "Music");
        const std::string listed = cmd::Encode(cmd::RGetRooms{c.room, "0", "0", c.listedStatus});
        if (c.listedStatus.empty())
            EXPECT_EQ(rooms.find(BuildCommand("RGetRooms", {c.room})), std::string::npos) << c.room;
        else
            EXPECT_NE(rooms.find(listed), std::string::npos) << c.room << rooms;
    }
}

TEST_F(RoomsTest, EnteringChecksPasswordsAndAdminCodes) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    User moderator = LogOn("moderator", "moderator123");
    Drain(alice, bob, moderator);
    NewRoom(alice, "Sports", "Locked", "pw123", "0", "boss");
    ReceivedText(alice);

    // The owner needs no password and is told he owns it; the others hear of him.
    Join(alice, "locked");
    EXPECT_EQ(ReceivedText(alice),
              Joined(alice, "Locked", "Sports", true) + Texts(cmd::SetVoiceType{"1", "Locked"}));

    struct Case {
        std::string password, adminCode;
        bool admitted, owner;
    };
    const Case cases[] = {
        {"", "", false, false},
        {"wrong", "", false, false},
        {"PW123", "", false, false},
        {"wrong", "bad code", false, false},
        {"pw123", "bad code", true, false},
        {"", "boss", true, true},  // a matching admin code needs no password
    };
    for (const Case& c : cases) {
        Join(bob, "Locked", c.password, "0", c.adminCode);
        if (!c.admitted) {
            EXPECT_EQ(ReceivedText(bob), cmd::Encode(cmd::RJoinRNO{})) << c.password;
            EXPECT_TRUE(Received(alice).empty());
            continue;
        }
        EXPECT_EQ(ReceivedText(bob), Joined(bob, "Locked", "Sports", c.owner) +
                                         Texts(cmd::SetVoiceType{"1", "Locked"}))
            << c.password;
        EXPECT_EQ(ReceivedText(alice), cmd::Encode(Member(bob, "Locked", c.owner)));
        // Already in: the answer alone, nobody else hears anything.
        Join(bob, "Locked", "wrong");
        EXPECT_EQ(ReceivedText(bob), Joined(bob, "Locked", "Sports", c.owner));
        EXPECT_TRUE(Received(alice).empty());
        Send(bob, cmd::ExitRoom{"bob", "Sports", "Locked"});
        ReceivedText(alice);
    }

    // Moderators need no password; a room nobody knows is a box.
    Join(moderator, "Locked");
    EXPECT_TRUE(ReceivedText(moderator).starts_with(Joined(moderator, "Locked", "Sports")));
    Join(bob, "Atlantis");
    EXPECT_EQ(ReceivedText(bob), cmd::Encode(cmd::TechMsg{"The room Atlantis does not exist."}));
}

TEST_F(RoomsTest, VoiceTypeOfTheRoomAndAtMostFourRooms) {
    config_.maxRoomsPerSession = 4;
    User bob = LogOn("bob", "bob123");
    Drain(bob);
    Join(bob, "Help Desk");
    EXPECT_EQ(ReceivedText(bob),
              Joined(bob, "Help Desk", "General") + Texts(cmd::SetVoiceType{"2", "Help Desk"}));
    for (const char* room : {"Jazz Club", "Football", "Lobby"}) Enter(bob, room);
    NewRoom(bob, "Music", "Fifth");
    ReceivedText(bob);
    Join(bob, "Fifth");
    EXPECT_EQ(ReceivedText(bob),
              cmd::Encode(
                  cmd::TechMsg{"You are in 4 rooms already. Leave one before entering another."}));
    Send(bob, cmd::ExitRoom{"bob", "General", "Lobby"});
    Enter(bob, "Fifth");
}

TEST_F(RoomsTest, OnlyModeratorsEnterUnseen) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    User moderator = LogOn("moderator", "moderator123");
    Drain(alice, bob, moderator);
    Enter(alice, "Lobby");

    Join(bob, "Lobby", "", "1");
    ReceivedText(bob);
    EXPECT_EQ(ReceivedText(alice), cmd::Encode(Member(bob, "Lobby")));

    Join(moderator, "Lobby", "", "1");
    EXPECT_FALSE(ReceivedText(moderator).empty());
    EXPECT_TRUE(Received(alice).empty());
    EXPECT_TRUE(Received(bob).empty());

    // The unseen member is listed to himself only, marked invisible, and not counted.
    Send(moderator, cmd::GetChatUsers{"Lobby"});
    EXPECT_EQ(ReceivedText(moderator), Texts(Member(alice, "Lobby"), Member(bob, "Lobby"),
                                             Member(moderator, "Lobby", false, true)));
    Send(alice, cmd::GetChatUsers{"lobby"});
    EXPECT_EQ(ReceivedText(alice), Texts(Member(alice, "Lobby"), Member(bob, "Lobby")));
    EXPECT_NE(RoomList(alice, "General").find(Texts(cmd::RGetRooms{"Lobby", "2", "0", "1"})),
              std::string::npos);

    // He leaves as unseen as he came.
    Send(moderator, cmd::ExitRoom{"moderator", "General", "Lobby"});
    EXPECT_TRUE(Received(alice).empty());
}

TEST_F(RoomsTest, MembersAreListedInFloorOrderInOneTransmission) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    User carol = LogOn("carol", "carol123");
    User admin = LogOn("admin", "admin123");
    Drain(alice, bob, carol, admin);
    for (User* u : {&alice, &bob, &carol, &admin}) Enter(*u, "Lobby");
    Room& lobby = *chat_->Rooms().Find("Lobby");
    Send(admin, cmd::SetHand{"admin", "Lobby", "General"});
    Send(alice, cmd::SetHand{"alice", "Lobby", "General"});
    Send(carol, cmd::SetMic{"carol", "Lobby", "General"});
    Received(bob);
    const std::size_t before = bob.conn->frames.size();
    Send(bob, cmd::GetChatUsers{"Lobby"});
    EXPECT_EQ(bob.conn->frames.size(), before + 1);
    EXPECT_EQ(ReceivedText(bob),
              Texts(Member(carol, "Lobby", false, false, false, true),
                    Member(admin, "Lobby", false, false, true),
                    Member(alice, "Lobby", false, false, true), Member(bob, "Lobby")));

    // Leaving gives up the microphone first, then the place; the leaver hears nothing.
    Drain(alice, bob, carol, admin);
    Send(carol, cmd::ExitRoom{"carol", "General", "Lobby"});
    EXPECT_TRUE(Received(carol).empty());
    EXPECT_EQ(ReceivedText(bob),
              Texts(cmd::DelMicToClient{"carol"}, cmd::ChatOffLine{"carol", "Lobby"}));
    // A raised hand goes with its member.
    Send(admin, cmd::ExitRoom{"admin", "General", "Lobby"});
    EXPECT_EQ(ReceivedText(bob), cmd::Encode(cmd::ChatOffLine{"admin", "Lobby"}));
    EXPECT_EQ(lobby.floor.Hands(), std::vector<const Client*>{alice.client.get()});
}

TEST_F(RoomsTest, EverySessionEndLeavesTheRooms) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Drain(alice, bob);
    Enter(alice, "Lobby");
    Enter(alice, "Football");
    Enter(bob, "Lobby");
    Enter(bob, "Football");
    Received(alice);

    // A second logon replaces bob's session: his rooms see him go, he is not in them.
    User bobAgain = LogOn("bob", "bob123");
    EXPECT_EQ(ReceivedText(alice),
              Texts(cmd::ChatOffLine{"bob", "Lobby"}) + Texts(cmd::ChatOffLine{"bob", "Football"}));
    Send(bobAgain, cmd::GetChatUsers{"Lobby"});
    EXPECT_TRUE(Received(bobAgain).empty());
    chat_->Detach(bob.client);
    EXPECT_TRUE(Received(alice).empty());

    // A connection that ends leaves too, before the user goes offline.
    Enter(bobAgain, "Lobby");
    Received(alice);
    chat_->Detach(bobAgain.client);
    const std::string bobId = std::to_string(bobAgain.client->account.id);
    EXPECT_EQ(ReceivedText(alice),
              Texts(cmd::ChatOffLine{"bob", "Lobby"}, cmd::CLOffLine{"bob", bobId}));
}

// An administrator renamed in his own session: the rooms he is in list him under the new
// name, so the row of the old one does not stay behind at the others.
TEST_F(RoomsTest, ARenamedMemberLeavesUnderTheOldNameAndArrivesUnderTheNew) {
    User admin = LogOn("admin", "admin123");
    User bob = LogOn("bob", "bob123");
    Drain(admin, bob);
    Enter(admin, "Lobby");
    Enter(bob, "Lobby");
    Received(admin);
    Send(admin, cmd::SetInfo{"admin", "root", "1", "Male", "40", ""});
    std::vector<std::string> seen;
    for (const Command& c : Received(bob)) {
        cmd::ChatOffLine gone;
        cmd::ChatOnLine came;
        if (cmd::Decode(c, gone)) seen.push_back("ChatOffLine " + gone.nickname + " " + gone.room);
        if (cmd::Decode(c, came)) seen.push_back(cmd::Encode(came));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ChatOffLine admin Lobby",
                                              cmd::Encode(Member(admin, "Lobby"))}));
    // He is not told of himself, and leaves under the new name.
    for (const Command& c : Received(admin)) EXPECT_NE(c.name, "ChatOffLine");
    Send(admin, cmd::ExitRoom{"root", "General", "Lobby"});
    EXPECT_EQ(ReceivedText(bob), Texts(cmd::ChatOffLine{"root", "Lobby"}));
}

TEST_F(RoomsTest, TemporaryRoomsGoWithTheirLastMember) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Drain(alice, bob);
    NewRoom(alice, "Sports", "Pitch");
    ReceivedText(alice);
    Enter(alice, "Pitch");
    Enter(bob, "Pitch");
    Send(alice, cmd::ExitRoom{"alice", "Sports", "Pitch"});
    EXPECT_NE(chat_->Rooms().Find("Pitch"), nullptr);
    Send(bob, cmd::ExitRoom{"bob", "Sports", "Pitch"});
    EXPECT_EQ(chat_->Rooms().Find("Pitch"), nullptr);
    Drain(alice);
    // Gone, so alice owns no room and the name is free again.
    NewRoom(alice, "Sports", "Pitch");
    EXPECT_EQ(ReceivedText(alice), cmd::Encode(cmd::RNewRoom{"OK", "Pitch", "0"}));

    // A room nobody entered goes with the session that made it; permanent ones stay.
    User moderator = LogOn("moderator", "moderator123");
    Drain(alice, bob, moderator);
    NewRoom(moderator, "Sports", "Stands", "", "1");
    chat_->Detach(alice.client);
    chat_->Detach(moderator.client);
    EXPECT_EQ(chat_->Rooms().Find("Pitch"), nullptr);
    EXPECT_NE(chat_->Rooms().Find("Stands"), nullptr);
}

TEST_F(RoomsTest, PermanentRoomsSurviveARestartWithTheirPasswordAndVoiceType) {
    User moderator = LogOn("moderator", "moderator123");
    Drain(moderator);
    NewRoom(moderator, "Music", "Opera", "pw123", "1", "code1");
    NewRoom(moderator, "Music", "Jam", "", "0");
    chat_->CloseAll();
    chat_ = std::make_unique<ChatServer>(io_.get_executor(), store_, config_, nullptr);

    User bob = LogOn("bob", "bob123");
    Drain(moderator, bob);
    EXPECT_EQ(RoomList(bob, "Music"), Texts(cmd::RGetRooms{"Jazz Club", "0", "0", "1"},
                                            cmd::RGetRooms{"Opera", "0", "1", "1"}));
    Join(bob, "Opera", "wrong");
    EXPECT_EQ(ReceivedText(bob), cmd::Encode(cmd::RJoinRNO{}));
    Join(bob, "Opera", "", "0", "code1");
    EXPECT_EQ(ReceivedText(bob),
              Joined(bob, "Opera", "Music", true) + Texts(cmd::SetVoiceType{"1", "Opera"}));
    Join(bob, "Jazz Club");
    EXPECT_TRUE(ReceivedText(bob).ends_with(Texts(cmd::SetVoiceType{"3", "Jazz Club"})));
}

TEST_F(RoomsTest, RoomLinesGoOnceWrappedToEveryMember) {
    auto [alice, bob, carol] = LobbyAndFootball();

    Send(alice, cmd::ChatMsg{"lobby", "ALICE", Line("alice")});
    const std::string relayed = Texts(cmd::ChatMsg{"Lobby", "alice", Line("alice")});
    // The same bytes, key and all: wrapped once.
    EXPECT_EQ(alice.conn->frames.back(), bob.conn->frames.back());
    EXPECT_EQ(ReceivedText(alice), relayed);
    EXPECT_EQ(ReceivedText(bob), relayed);
    EXPECT_TRUE(Received(carol).empty());
}

TEST_F(RoomsTest, RoomLinesThatAreNotTheSendersOwnAreDropped) {
    config_.chatMaxBytes = 200;
    config_.chatLines = {.burst = 3, .perMinute = 1};
    auto [alice, bob, carol] = LobbyAndFootball();
    carol.client->account.restrictions = "1000";
    Enter(carol, "Lobby");
    for (User* u : {&alice, &bob, &carol}) Received(*u);

    struct Case {
        User* sender;
        cmd::ChatMsg line;
        bool relayed;
    };
    const std::string longest = Line("bob", std::string(200 - Line("bob", "").size(), 'x'));
    const Case cases[] = {
        {&bob, {"Lobby", "bob", Line("alice")}, false},           // forged header
        {&bob, {"Lobby", "bob", "hello " + Line("bob")}, false},  // header not first
        {&bob, {"Lobby", "bob", Line("Bob")}, false},             // not the own spelling
        {&bob, {"Lobby", "alice", Line("alice")}, false},         // names another sender
        {&bob, {"Football", "bob", Line("bob")}, false},          // not a member
        {&bob, {"Atlantis", "bob", Line("bob")}, false},          // no such room
        {&carol, {"Lobby", "carol", Line("carol")}, false},       // no text allowed
        {&bob, {"Lobby", "bob", longest + "x"}, false},           // over chat_max_bytes
        {&bob, {"Lobby", "bob", Line("bob"), "\x89PNG"}, false},  // a picture, not a GIF
        {&bob, {"Lobby", "bob", longest}, true},
        {&bob, {"Lobby", "bob", Line("bob", "two")}, true},
        {&bob, {"Lobby", "bob", Line("bob", "three")}, true},
        {&bob, {"Lobby", "bob", Line("bob", "four")}, false},  // over the burst
    };
    for (const Case& c : cases) {
        const std::uint64_t before = Dropped();
        Send(*c.sender, c.line);
        const std::string atAlice = ReceivedText(alice);
        if (c.relayed) {
            EXPECT_EQ(atAlice, cmd::Encode(c.line)) << c.line.html;
        } else {
            EXPECT_EQ(atAlice, "") << c.line.html;
            EXPECT_EQ(Dropped(), before + 1) << c.line.html;
        }
    }
}

TEST_F(RoomsTest, NonMembersRoomCommandsAreDropped) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Drain(alice, bob);
    Enter(alice, "Lobby");
    Received(alice);
    const std::string requests[] = {
        cmd::Encode(cmd::GetChatUsers{"Lobby"}),
        cmd::Encode(cmd::ExitRoom{"bob", "General", "Lobby"}),
        cmd::Encode(cmd::Invite{"alice", "bob", "General", "Lobby"}),
        cmd::Encode(cmd::SysMsg{"from a normal user"}),
        // Own-nickname fields name somebody else.
        cmd::Encode(cmd::GetGroups{"alice"}),
        cmd::Encode(cmd::JoinRoom{"alice", "General", "Football", "", "0", ""}),
        cmd::Encode(cmd::NewRoom{"General", "Mine", "", "alice", "0", ""}),
    };
    for (const std::string& request : requests) {
        const std::uint64_t before = Dropped();
        SendText(bob, request);
        EXPECT_EQ(Dropped(), before + 1) << request;
        EXPECT_TRUE(Received(bob).empty()) << request;
        EXPECT_TRUE(Received(alice).empty()) << request;
    }
    EXPECT_EQ(chat_->Rooms().Find("Mine"), nullptr);
}

TEST_F(RoomsTest, InvitationsAndAdministratorsLines) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    User admin = LogOn("admin", "admin123");
    Drain(alice, bob, admin);
    Enter(alice, "Help Desk");

    // The room and group as the server knows them, to the invitee as he spells himself.
    Send(alice, cmd::Invite{"BOB", "alice", "whatever", "help desk"});
    EXPECT_EQ(ReceivedText(bob), cmd::Encode(cmd::Invite{"bob", "alice", "General", "Help Desk"}));
    EXPECT_TRUE(Received(alice).empty());
    Send(alice, cmd::Invite{"O'Brien", "alice", "General", "Help Desk"});
    EXPECT_EQ(ReceivedText(alice), cmd::Encode(cmd::TechMsg{"User O'Brien is not online."}));

    // An administrator's line reaches every session, in or out of rooms, in the same bytes.
    for (User* u : {&alice, &bob, &admin}) Received(*u);
    Send(admin, cmd::SysMsg{"Restart at noon"});
    for (User* u : {&alice, &bob, &admin}) {
        EXPECT_EQ(u->conn->frames.back(), bob.conn->frames.back());
        EXPECT_EQ(ReceivedText(*u), cmd::Encode(cmd::SysMsg{"Restart at noon"}));
    }
}

}  // namespace
}  // namespace tarnix::server::testing
