// SPDX-License-Identifier: MIT
// The administrators' commands through the server's command handling: what each one does to
// the store and to the sessions online, and the refusals (a TechMsg, nothing changed, the
// session kept). Demo data as docs/SERVER.md lists it; admin is the administrator.
#include "protocol/pub.h"
#include "server/Dates.h"
#include "server/store/sqlite/Database.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

// Logs admin, alice and bob on before every test, and gives helpers that pick out the
// administrator's answer, decode a user record and snapshot everything an administrator can
// change.
class AdminTest : public ChatFixture {
protected:
    // The three logons are made in this order, so the later ones may leave presence notices with
    // the earlier users; Drain empties all three queues so each test starts with nothing pending.
    void SetUp() override {
        admin_ = LogOn("admin", "admin123");
        alice_ = LogOn("alice", "alice123");
        bob_ = LogOn("bob", "bob123");
        Drain();
    }
    void Drain() {
        for (User* u : {&admin_, &alice_, &bob_}) Received(*u);
    }

    // The administrator's answer: the first transmission the request brought (presence
    // that came before, or that the request caused after it, is left out).
    template <class C>
    std::string Ask(const C& request) {
        // Reads out whatever is already pending so that it cannot be taken for the answer.
        ReceivedText(admin_);
        // The frame count before sending marks where the answer starts: with 4 frames already
        // there, frames[4] is the answer even if presence frames follow it.
        const std::size_t first = admin_.conn->frames.size();
        Send(admin_, request);
        // The frame's first 8 bytes are cut off before its body is decoded; with no new frame the
        // answer is the empty string, which is what a request answered with nothing yields.
        const std::string answer = first < admin_.conn->frames.size()
                                       ? DecodeFrameBody(admin_.conn->frames[first].substr(8))
                                       : std::string();
        // Consumes the rest of what the request caused, so it cannot leak into the next check.
        ReceivedText(admin_);
        return answer;
    }
    // Refusals and confirmations come back as a TechMsg carrying the text, so expected answers are
    // built in their encoded form.
    static std::string Tech(const std::string& text) { return cmd::Encode(cmd::TechMsg{text}); }

    // Asks for GetAInfo and decodes the single reply; the reply must split into a command of
    // exactly 17 fields, and an unknown nickname still gets one, with nickname NO.
    cmd::RGetAInfo Record(const std::string& nick) {
        const std::string text = Ask(cmd::GetAInfo{nick});
        // SplitCommandAt reads one command from the text starting at pos; if it or the decoding
        // fails, the raw text is printed with the failure.
        std::size_t pos = 0;
        Command command;
        cmd::RGetAInfo info;
        EXPECT_TRUE(SplitCommandAt(text, pos, command) && cmd::Decode(command, info)) << text;
        EXPECT_EQ(command.fieldCount, 17);
        return info;
    }

    // Everything an administrator can change, as text, to compare before and after.
    std::string Snapshot() {
        // Includes carol, who is not logged on here, and writes a "gone" line for any missing
        // account, so a deletion also changes the text.
        std::string all;
        for (const char* nick : {"admin", "alice", "bob", "carol"}) {
            const std::optional<Account> a = store_.FindByName(nick);
            if (!a) {
                all += std::string(nick) + " gone\n";
                continue;
            }
            // The painter and echo flags are joined without a space, so 1 and 0 give "10".
            all += a->nickname + " " + a->passwordHash + " " + std::to_string(a->type) + " " +
                   a->typeExpires + " " + a->restrictions + " " + std::to_string(a->color) + " " +
                   std::to_string(a->paintAllowed) + std::to_string(a->echoAllowed) + "\n";
        }
        for (const Ban& b : store_.Bans())
            all += "ban " + b.nickname + " " + b.ip + " " + b.mac + " " + b.expires + "\n";
        for (const std::string& line : store_.InfoLines()) all += "info " + line + "\n";
        for (const std::string& group : store_.RoomGroups()) all += "group " + group + "\n";
        for (const StoredRoom& r : store_.PermanentRooms())
            all += "room " + r.name + " " + std::to_string(r.codec) + "\n";
        // The online set is part of the snapshot, so a refusal that ended or opened a session
        // would show as a difference.
        for (const auto& [folded, c] : chat_->Online()) all += "online " + folded + "\n";
        return all;
    }

    // Filled by SetUp; each carries the client whose account and logon state the tests inspect,
    // and the connection whose frames and closed flag they read.
    User admin_, alice_, bob_;
};

TEST_F(AdminTest, BadRequestsAreRefusedWithAReasonAndChangeNothing) {
    // 1001 bytes is one over the 1000-byte limit that the refusals name.
    const std::string longText(1001, 'x');
    struct Case {
        std::string request;
        std::string answer;
    };
    const Case cases[] = {
        {cmd::Encode(cmd::DelUser{"nobody"}), "There is no user nobody."},
        {cmd::Encode(cmd::DelUser{"ADMIN"}), "You cannot delete your own account."},
        {cmd::Encode(cmd::CloseUser{"carol", "bye"}), "User carol is not online."},
        {cmd::Encode(cmd::CloseUser{"alice", longText}), "The text is longer than 1000 bytes."},
        {cmd::Encode(cmd::SetUserType{"alice", "4", ""}), "The user type must be 0, 1, 2 or 3."},
        {cmd::Encode(cmd::SetUserType{"alice", "", ""}), "The user type must be 0, 1, 2 or 3."},
        {cmd::Encode(cmd::SetUserType{"alice", "1", "20250230"}),
         "The date 20250230 is not a real date (YYYYMMDD)."},
        {cmd::Encode(cmd::SetUserType{"alice", "1", "2030-1-1"}),
         "The date 2030-1-1 is not a real date (YYYYMMDD)."},
        {cmd::Encode(cmd::SetUserType{"admin", "0", ""}), "You cannot change your own user type."},
        {cmd::Encode(cmd::SetUserType{"nobody", "1", ""}), "There is no user nobody."},
        {cmd::Encode(cmd::SetRest{"alice", "2", "0"}),
         "Painter and echo permissions must be 0 or 1."},
        {cmd::Encode(cmd::SetRest{"nobody", "1", "1"}), "There is no user nobody."},
        {cmd::Encode(cmd::SetUColor{"alice", "16777216"}),
         "The colour must be a number from 0 to 16777215."},
        {cmd::Encode(cmd::SetUColor{"alice", "-1"}),
         "The colour must be a number from 0 to 16777215."},
        {cmd::Encode(cmd::SetUColor{"nobody", "255"}), "There is no user nobody."},
        {cmd::Encode(cmd::SetRDot{"alice", "10"}),
         "The restrictions must be four characters 0 or 1."},
        {cmd::Encode(cmd::SetRDot{"nobody", "1000"}), "There is no user nobody."},
        {cmd::Encode(cmd::MoveUser{"NO", "Lobby", "alice"}), "There is no group NO."},
        {cmd::Encode(cmd::MoveUser{"General", "NO", "alice"}), "There is no room NO."},
        {cmd::Encode(cmd::MoveUser{"Music", "Lobby", "alice"}), "There is no room Lobby."},
        {cmd::Encode(cmd::MoveUser{"General", "Lobby", "carol"}), "User carol is not online."},
        {cmd::Encode(cmd::DelGroup{"NO"}), "There is no group NO."},
        {cmd::Encode(cmd::DelGroup{"Chess"}), "There is no group Chess."},
        {cmd::Encode(cmd::DelRoom{"General", "Attic"}), "There is no room Attic."},
        {cmd::Encode(cmd::SetCodec{"33", "General", "Lobby"}),
         "The voice codec must be a number from 0 to 32."},
        {cmd::Encode(cmd::SetCodec{"", "General", "Lobby"}),
         "The voice codec must be a number from 0 to 32."},
        {cmd::Encode(cmd::SetCodec{"5", "General", "NO"}), "There is no room NO."},
        {cmd::Encode(cmd::KikUser{"carol"}), "User carol is not online."},
        {cmd::Encode(cmd::SysMsg{longText}), "The text is longer than 1000 bytes."},
        {cmd::Encode(cmd::AddBlack{"Admin", "", "", ""}), "You cannot ban your own account."},
        {cmd::Encode(cmd::AddBlack{"mallory", "", "127.0.0.1", ""}),
         "You cannot ban your own account."},
        {cmd::Encode(cmd::AddBlack{"", "", "", ""}), "A black-listed name has 1 to 26 bytes."},
        {cmd::Encode(cmd::AddBlack{std::string(27, 'm'), "", "", ""}),
         "A black-listed name has 1 to 26 bytes."},
        {cmd::Encode(cmd::AddBlack{"mallory", "", std::string(46, '1'), ""}),
         "The IP address has at most 45 characters, the MAC address at most 50."},
        {cmd::Encode(cmd::AddBlack{"mallory", "20301301", "", ""}),
         "The date 20301301 is not a real date (YYYYMMDD)."},
        {cmd::Encode(cmd::EditBlack{"nobody", "20300101"}),
         "User nobody is not on the black list."},
        {cmd::Encode(cmd::DelBlack{"nobody"}), "User nobody is not on the black list."},
        {cmd::Encode(cmd::AddInfoList{""}), "An info line has 1 to 255 bytes."},
        {cmd::Encode(cmd::AddInfoList{std::string(256, 'i')}), "An info line has 1 to 255 bytes."},
        {cmd::Encode(cmd::AddInfoList{"Welcome to TarnixChat!"}), "This info line exists already."},
        {cmd::Encode(cmd::DelInfoList{"No such line"}), "There is no such info line."},
        {cmd::Encode(cmd::SetPass{"alice", "1234"}), "A password needs at least 5 characters."},
        {cmd::Encode(cmd::SetPass{"nobody", "12345"}), "There is no user nobody."},
    };
    // One snapshot is taken before all cases, so a partial change left by any earlier refusal also
    // fails every later comparison.
    const std::string before = Snapshot();
    for (const Case& c : cases) {
        // Each refusal must be answered with exactly its TechMsg, leave the store and the online
        // set as they were, keep the administrator logged on, and send nothing to alice or bob.
        SendText(admin_, c.request);
        EXPECT_EQ(ReceivedText(admin_), Tech(c.answer)) << c.request;
        EXPECT_EQ(Snapshot(), before) << c.request;
        EXPECT_TRUE(admin_.client->loggedOn && !admin_.conn->closed) << c.request;
        EXPECT_EQ(ReceivedText(alice_) + ReceivedText(bob_), "") << c.request;
    }
    // These requests are refused with an answer rather than silently dropped, so the dropped
    // counter stays at zero.
    EXPECT_EQ(Dropped(), 0u);
}

TEST_F(AdminTest, AUserRecordCarriesNoSecretAndTellsWhereTheUserIs) {
    // alice joins Lobby first, so that her record can report a room and a group.
    Send(alice_, cmd::JoinRoom{"alice", "General", "Lobby", "", "0", ""});
    // The nickname is asked for in capitals; the record gives back the stored spelling, alice.
    const cmd::RGetAInfo alice = Record("ALICE");
    // Field 11 must come back empty, so the record never carries the stored password hash.
    EXPECT_EQ(alice.unusedSecret, "");  // field 11
    EXPECT_EQ(alice.nickname, "alice");
    // Three fields are compared joined together: country 1, sex F and age 27 give "1F27".
    EXPECT_EQ(alice.country + alice.sex + alice.age, "1F27");
    EXPECT_EQ(alice.type + alice.expiry + alice.rights, "00000");
    EXPECT_EQ(alice.status, "OnLine");
    EXPECT_EQ(alice.ip, "127.0.0.1");
    EXPECT_EQ(alice.room + "/" + alice.group, "Lobby/General");
    EXPECT_EQ(alice.painter + alice.echo, "11");

    // Offline: the last logon's addresses.
    User carol = LogOn("carol", "carol123");
    // Detaching carol's client takes her offline; her record still holds the address of that
    // logon.
    chat_->Detach(carol.client);
    const cmd::RGetAInfo c = Record("carol");
    EXPECT_EQ(c.status, "OffLine");
    EXPECT_EQ(c.ip, "127.0.0.1");
    // The colour travels as decimal text, so 0x0000C0 appears as "192".
    EXPECT_EQ(c.color, std::to_string(0x0000C0));
    EXPECT_EQ(Record("nobody").nickname, "NO");
}

TEST_F(AdminTest, UserTypeEndsOnItsDateAtLogonAndForRights) {
    // Promoted until a day to come: bob is an administrator at once.
    EXPECT_EQ(Ask(cmd::SetUserType{"bob", "3", "29991231"}), Tech("User type of bob changed"));
    // GetOnLineCount is answered only for an administrator; bob, promoted at once, gets 3 (admin,
    // alice and bob).
    Send(bob_, cmd::GetOnLineCount{"bob"});
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::RGetOnLineCount{"3"}));
    const cmd::RGetAInfo record = Record("bob");
    EXPECT_EQ(record.type + " " + record.expiry, "3 31122999");

    // The date passes during the session: his next administration command is refused.
    bob_.client->account.typeExpires = "20000101";
    const std::uint64_t dropped = Dropped();
    // A command without the rights is dropped silently: no answer, and the dropped counter rises
    // by one, unlike the refusals answered with a TechMsg.
    Send(bob_, cmd::GetOnLineCount{"bob"});
    EXPECT_EQ(ReceivedText(bob_), "");
    EXPECT_EQ(Dropped(), dropped + 1);

    // An end already past: normal at the next logon and in the record, date kept.
    EXPECT_EQ(Ask(cmd::SetUserType{"carol", "2", "20100815"}), Tech("User type of carol changed"));
    const cmd::RGetAInfo carol = Record("carol");
    EXPECT_EQ(carol.type + " " + carol.expiry, "0 15082010");
    // On a fresh connection carol's logon answer reports type 0, because the stored end date is
    // already past.
    User c = Connect();
    Send(c, cmd::Login{"carol", "carol123", ""});
    cmd::RLogin logon;
    const std::vector<Command> got = Received(c);
    ASSERT_FALSE(got.empty());
    ASSERT_TRUE(cmd::Decode(got[0], logon));
    EXPECT_EQ(logon.type, "0");

    // A demoted administrator's next command is refused.
    User other = LogOn("moderator", "moderator123");
    EXPECT_EQ(Ask(cmd::SetUserType{"moderator", "3", ""}), Tech("User type of moderator changed"));
    Send(other, cmd::GetOnLineCount{"moderator"});
    EXPECT_FALSE(Received(other).empty());
    EXPECT_EQ(Ask(cmd::SetUserType{"moderator", "0", ""}), Tech("User type of moderator changed"));
    Send(other, cmd::GetOnLineCount{"moderator"});
    EXPECT_TRUE(Received(other).empty());
}

TEST_F(AdminTest, ChangesReachTheOnlineSessionAndTheStore) {
    // The fields are painter then echo, so "0","1" turns painting off and keeps echo; both the
    // online session and the stored account must change.
    EXPECT_EQ(Ask(cmd::SetRest{"alice", "0", "1"}),
              Tech("Painter and echo permissions of alice changed"));
    EXPECT_FALSE(alice_.client->account.paintAllowed);
    EXPECT_FALSE(store_.FindByName("alice")->paintAllowed);

    // A colour goes to everyone online, the administrator too.
    const std::string color = cmd::Encode(cmd::SetUColor{"alice", "255"});
    // Asked with "Alice", the broadcast carries the stored spelling, and the administrator
    // receives the same SetUColor as the others, as his answer.
    EXPECT_EQ(Ask(cmd::SetUColor{"Alice", "255"}), color);
    EXPECT_EQ(ReceivedText(alice_), color);
    EXPECT_EQ(ReceivedText(bob_), color);
    EXPECT_EQ(alice_.client->account.color, 255);
    EXPECT_EQ(store_.FindByName("alice")->color, 255);

    // Restrictions of an offline user are kept for the next logon.
    EXPECT_EQ(Ask(cmd::SetRDot{"carol", "0010"}), "");
    EXPECT_EQ(store_.FindByName("carol")->restrictions, "0010");

    // A system message reaches everyone.
    EXPECT_EQ(Ask(cmd::SysMsg{"Server restarts at noon"}),
              cmd::Encode(cmd::SysMsg{"Server restarts at noon"}));
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::SysMsg{"Server restarts at noon"}));

    // After all these changes the same three sessions are still online.
    EXPECT_EQ(Ask(cmd::GetOnLineCount{"admin"}), cmd::Encode(cmd::RGetOnLineCount{"3"}));
}

TEST_F(AdminTest, SessionsEndByCloseUserKickAndDeletion) {
    // Both users join Lobby, so the kick and the close have someone in the room to notify.
    Send(alice_, cmd::JoinRoom{"alice", "General", "Lobby", "", "0", ""});
    Send(bob_, cmd::JoinRoom{"bob", "General", "Lobby", "", "0", ""});
    Drain();

    // A kick by an administrator: every room, even for a user in none.
    Send(admin_, cmd::KikUser{"bob"});
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::CloseChat{"ALL", "admin", "all rooms"}));
    EXPECT_EQ(ReceivedText(alice_), cmd::Encode(cmd::ChatOffLine{"bob", "Lobby"}));
    Send(admin_, cmd::KikUser{"bob"});
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::CloseChat{"ALL", "admin", "all rooms"}));

    // CloseUser sends bob the text, closes his connection and removes him from the online set;
    // alice is told through CLOffLine carrying bob's account id.
    EXPECT_EQ(Ask(cmd::CloseUser{"bob", "Go home"}), Tech("Session of bob closed"));
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::CloseUserToClient{"Go home"}));
    EXPECT_TRUE(bob_.conn->closed);
    EXPECT_EQ(chat_->FindOnline("bob"), nullptr);
    const std::string bobId = std::to_string(store_.FindByName("bob")->id);
    EXPECT_EQ(ReceivedText(alice_), cmd::Encode(cmd::CLOffLine{"bob", bobId}));

    // Deleted: the session ends, the account with its contacts goes, the partner keeps the
    // history, and the nickname is free again.
    User carol = LogOn("carol", "carol123");
    const std::int64_t aliceId = alice_.client->account.id;
    Send(carol, cmd::PrivMsg{"alice", "carol", "hello", "w", ""});
    EXPECT_EQ(Ask(cmd::DelUser{"alice"}), Tech("User alice deleted"));
    // alice receives other frames as well, so the test only looks for the deletion notice
    // somewhere in her text.
    const std::string atAlice = ReceivedText(alice_);
    EXPECT_NE(atAlice.find(cmd::Encode(
                  cmd::CloseUserToClient{"Your account has been deleted by an administrator."})),
              std::string::npos);
    EXPECT_TRUE(alice_.conn->closed);
    EXPECT_FALSE(store_.FindByName("alice"));
    // After the deletion no contact remains in bob's list, carol's history still lists alice's old
    // id as a partner, and the nickname can be taken again.
    EXPECT_TRUE(store_.Contacts(store_.FindByName("bob")->id).empty());
    const auto partners = store_.HistoryPartners(carol.client->account.id);
    ASSERT_EQ(partners.size(), 1u);
    EXPECT_EQ(partners[0].first, aliceId);
    EXPECT_FALSE(chat_->NicknameTaken("alice"));
}

TEST_F(AdminTest, BlackListRefusesLogonAndRegistrationWhileItHolds) {
    // Each try uses a new connection and reports whether that session ended up logged on.
    const auto logon = [&](const std::string& nick, const std::string& password,
                           const std::string& mac) {
        User u = Connect();
        Send(u, cmd::Login{nick, password, mac});
        return u.client->loggedOn;
    };
    // True only if NewUser is accepted with an OK answer that echoes the nickname and password.
    const auto registers = [&](const std::string& nick) {
        User u = Connect();
        Send(u, cmd::NewUser{nick, "secret1", "1", "", "20", "", ""});
        return ReceivedText(u) == cmd::Encode(cmd::RNewUser{"OK", nick, "secret1"});
    };
    // By nickname: the online session ends at once.
    EXPECT_EQ(Ask(cmd::AddBlack{"bob", "", "", ""}),
              cmd::Encode(cmd::RAddBlack{"bob", "", "", ""}));
    EXPECT_EQ(ReceivedText(bob_),
              cmd::Encode(cmd::CloseUserToClient{"You have been banned by an administrator."}));
    EXPECT_TRUE(bob_.conn->closed);
    EXPECT_FALSE(logon("BOB", "bob123", ""));
    // A second ban on the same name is refused with a TechMsg.
    EXPECT_EQ(Ask(cmd::AddBlack{"bob", "", "", ""}),
              Tech("User bob is on the black list already."));

    // A name nobody has yet cannot be registered.
    EXPECT_EQ(Ask(cmd::AddBlack{"mallory", "29991231", "", ""}),
              cmd::Encode(cmd::RAddBlack{"mallory", "31122999", "", ""}));
    EXPECT_FALSE(registers("Mallory"));

    // By adapter address, without regard to case; an empty one matches nobody.
    EXPECT_EQ(Ask(cmd::AddBlack{"trudy", "", "", "AA-BB-CC-DD-EE-FF"}),
              cmd::Encode(cmd::RAddBlack{"trudy", "", "", "AA-BB-CC-DD-EE-FF"}));
    EXPECT_FALSE(logon("carol", "carol123", "aa-bb-cc-dd-ee-ff"));
    EXPECT_TRUE(logon("carol", "carol123", "11-22-33-44-55-66"));
    EXPECT_TRUE(logon("carol", "carol123", ""));

    // An expired ban lets in; a new date bars again; removal lets in.
    EXPECT_EQ(Ask(cmd::EditBlack{"bob", "20100815"}),
              cmd::Encode(cmd::REditBlack{"bob", "15082010"}));
    EXPECT_TRUE(logon("bob", "bob123", ""));
    EXPECT_EQ(Ask(cmd::EditBlack{"bob", ""}), cmd::Encode(cmd::REditBlack{"bob", ""}));
    EXPECT_FALSE(logon("bob", "bob123", ""));
    EXPECT_EQ(Ask(cmd::DelBlack{"bob"}), cmd::Encode(cmd::RDelBlack{"bob"}));
    EXPECT_TRUE(logon("bob", "bob123", ""));

    // An address ban of another address leaves this one alone.
    EXPECT_EQ(Ask(cmd::AddBlack{"eve", "", "10.1.2.3", ""}),
              cmd::Encode(cmd::RAddBlack{"eve", "", "10.1.2.3", ""}));
    EXPECT_TRUE(logon("bob", "bob123", ""));
    EXPECT_TRUE(store_.IsBanned("x", "10.1.2.3", "", Today()));

    // RGetBlack lists name, address, date, adapter address, an order unlike AddBlack's name, date,
    // address, adapter address; bob is gone after DelBlack.
    EXPECT_EQ(Ask(cmd::GetBlack{}), Texts(cmd::RGetBlack{"eve", "10.1.2.3", "", ""},
                                          cmd::RGetBlack{"mallory", "", "31122999", ""},
                                          cmd::RGetBlack{"trudy", "", "", "AA-BB-CC-DD-EE-FF"}));
}

TEST_F(AdminTest, InfoLinesGoToEveryTickerWhenAdded) {
    // An added line is sent at once to online users as RGetBInfo, as bob's queue shows.
    EXPECT_EQ(Ask(cmd::AddInfoList{"Maintenance tonight"}),
              cmd::Encode(cmd::RAddInfoList{"Maintenance tonight"}));
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::RGetBInfo{"Maintenance tonight"}));
    // The remaining lines come back in order, with the new one last.
    EXPECT_EQ(Ask(cmd::DelInfoList{"Welcome to TarnixChat!"}),
              cmd::Encode(cmd::RDelInfoList{"Welcome to TarnixChat!"}));
    EXPECT_EQ(
        Ask(cmd::GetInfoList{}),
        Texts(cmd::RGetInfoList{"Rooms are grouped by topic: open Chat / Groups to join one."},
              cmd::RGetInfoList{"Be kind. Moderators are here to help."},
              cmd::RGetInfoList{"Maintenance tonight"}));
}

TEST_F(AdminTest, AMovedUserPassesTheLockOnce) {
    // alice creates Den with the password secret and joins it, so the room is locked for others.
    Send(alice_, cmd::NewRoom{"General", "Den", "secret", "alice", "0", ""});
    Send(alice_, cmd::JoinRoom{"alice", "General", "Den", "secret", "0", ""});
    Drain();
    // "den" in lower case still finds Den; bob receives MoveRoom naming the group and the room.
    EXPECT_EQ(Ask(cmd::MoveUser{"General", "den", "bob"}), Tech("bob moved to room Den"));
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::MoveRoom{"General", "Den"}));
    // What the client answers MoveRoom with.
    Send(bob_, cmd::JoinRoom{"bob", "General", "Den", "", "0"});
    std::vector<Command> got = Received(bob_);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0].name, "RJoinRoom");
    // After leaving, the same join without the password is refused with RJoinRNO: the move lets
    // him past the lock only once.
    Send(bob_, cmd::ExitRoom{"bob", "General", "Den"});
    Send(bob_, cmd::JoinRoom{"bob", "General", "Den", "", "0"});
    EXPECT_EQ(ReceivedText(bob_), cmd::Encode(cmd::RJoinRNO{}));
}

TEST_F(AdminTest, SetPassChangesWhichPasswordLogsOn) {
    // Asked with "Carol", the confirmation uses the stored spelling; afterwards the old password
    // fails and the new one logs on.
    EXPECT_EQ(Ask(cmd::SetPass{"Carol", "n3w-pass"}), Tech("Password of carol changed"));
    for (const auto& [password, ok] :
         {std::pair<std::string, bool>{"carol123", false}, {"n3w-pass", true}}) {
        User u = Connect();
        Send(u, cmd::Login{"carol", password, ""});
        EXPECT_EQ(u.client->loggedOn, ok) << password;
    }
}

TEST_F(AdminTest, GroupsRoomsAndCodecsSurviveARestart) {
    // alice sits in Jazz Club in the Music group, so deleting Music has a room to close on her.
    Send(alice_, cmd::JoinRoom{"alice", "Music", "Jazz Club", "", "0", ""});
    Drain();
    EXPECT_EQ(Ask(cmd::SetCodec{"17", "General", "Lobby"}),
              Tech("Voice codec of room Lobby set to 17"));
    EXPECT_EQ(Ask(cmd::DelGroup{"Music"}), Tech("Group Music deleted"));
    // Deleting the group closes its rooms for those inside them, with CloseRoom naming the
    // administrator, and removes the group and the room from the live room list.
    EXPECT_EQ(ReceivedText(alice_), cmd::Encode(cmd::CloseRoom{"Jazz Club", "admin"}));
    EXPECT_FALSE(chat_->Rooms().HasGroup("Music"));
    EXPECT_EQ(chat_->Rooms().Find("Jazz Club"), nullptr);

    // A second store opened on the same database file stands for a restart: it must show the group
    // gone, Jazz Club gone and Lobby's codec at 17.
    SqliteStore again(db_.Path());
    ASSERT_TRUE(again.Open());
    EXPECT_EQ(again.RoomGroups(), (std::vector<std::string>{"General", "Sports"}));
    // Starts at -2, which no codec from 0 to 32 equals, so the check fails if Lobby is missing.
    int lobbyCodec = -2;
    for (const StoredRoom& r : again.PermanentRooms()) {
        EXPECT_NE(r.name, "Jazz Club");
        if (r.name == "Lobby") lobbyCodec = r.codec;
    }
    EXPECT_EQ(lobbyCodec, 17);
}

TEST(AdminDatesTest, OnlyRealDaysAreDates) {
    // Leap years follow the calendar: 2024 and 2000 have February 29, 2023 and 2100 do not.
    for (const char* good : {"20240229", "20001231", "19000101", "29991231"})
        EXPECT_TRUE(IsDate(good)) << good;
    // The other bad cases cover the wrong length, month 13, month or day 00, a date before 1900,
    // hyphens and a letter O in the year.
    for (const char* bad : {"", "2024022", "202402290", "20230229", "21000229", "20241301",
                            "20240001", "20240100", "2024-2-1", "18991231", "2024O101"})
        EXPECT_FALSE(IsDate(bad)) << bad;
    // WireDate reorders YYYYMMDD into DDMMYYYY and leaves an empty date empty.
    EXPECT_EQ(WireDate("20100815"), "15082010");
    EXPECT_EQ(WireDate(""), "");
    // Expired(end, today) holds only when today is after the end: the end day itself still counts,
    // and an empty end never expires.
    EXPECT_TRUE(Expired("20100815", "20100816"));
    EXPECT_FALSE(Expired("20100815", "20100815"));
    EXPECT_FALSE(Expired("", "20100816"));
    EXPECT_TRUE(IsDate(Today()));
}

}  // namespace
}  // namespace tarnix::server::testing
