// SPDX-License-Identifier: MIT
// The administrators' commands on a real tarnixd, bots as the users: what each command does
// as the others see it and after a restart, the black list at logon, passwords an
// administrator sets, and that nobody below an administrator gets anything done.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"

namespace tarnix::testbot {
namespace {

// Each test gets its own tarnixd; Restart stops it and starts a new one on the same directory, so
// the tests can check what survives a restart.
class AdminE2ETest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    void Start(const std::filesystem::path& dir = {}) {
        TarnixdProcess::Options options;
        // The tests log on as admin, alice, bob, carol and moderator and use rooms such as
        // General/Lobby without creating them, so the server starts with demo data.
        options.extraArgs = {"--seed-demo"};
        // Refused logons are part of the tests: none of them may slow the next one.
        options.config = "[security]\nlogon_free_failures = 1000\n";
        options.dir = dir;
        // The previous process object moves to stopped_ instead of being destroyed here, so it
        // lives until the fixture ends; on the first call both pointers are null.
        stopped_ = std::move(server_);
        server_ = std::make_unique<TarnixdProcess>(options);
        ASSERT_TRUE(server_->Start()) << server_->Error();
    }
    void Restart() {
        const std::filesystem::path dir = server_->Dir();
        // The old server must exit with status 0 before the new one opens the same directory and
        // database.
        ASSERT_EQ(server_->Stop(), 0);
        Start(dir);
    }

    // Logs a bot on and returns it even when the connection or logon failed; those failures are
    // non-fatal expectations naming the nick. Tests pass their own mac only when they read it back
    // or ban by it.
    std::unique_ptr<Bot> Online(const std::string& nick, const std::string& password,
                                const std::string& mac = "00-1A-2B-3C-4D-5E") {
        auto bot = std::make_unique<Bot>();
        EXPECT_TRUE(bot->Connect(server_->ChatPort()));
        const auto reply = bot->Login(nick, password, mac);
        EXPECT_TRUE(reply && reply->result == "OK") << nick;
        return bot;
    }
    // The RLogin result of a fresh connection ("" when none came).
    std::string LogonResult(const std::string& nick, const std::string& password,
                            const std::string& mac = "00-1A-2B-3C-4D-5E") {
        // The bot lives on the stack, so its connection ends when the result is returned. An
        // unreachable server and a missing RLogin both give "".
        Bot bot;
        if (!bot.Connect(server_->ChatPort())) return "";
        const auto reply = bot.Login(nick, password, mac);
        return reply ? reply->result : "";
    }

    // Everything but presence (others logging on and off) that arrives before the answer to
    // a marker request, which is taken too.
    static std::vector<Command> Before(Bot& bot) {
        // GetBInfo serves as a marker: its RGetBInfo answer arrives after every reply to earlier
        // requests, so whatever came before it belongs to those requests.
        bot.Send(cmd::GetBInfo{bot.Nick()});
        std::vector<Command> seen;
        EXPECT_TRUE(bot.WaitFor([&](const Command& c) {
            if (c.name == cmd::RGetBInfo::Name) return true;
            if (c.name != cmd::OnLine::Name && c.name != cmd::OffLine::Name &&
                c.name != cmd::CLOnLine::Name && c.name != cmd::CLOffLine::Name)
                seen.push_back(c);
            return false;
        }));
        // The marker's answer may span several lines; waiting 200 ms takes them in here so they do
        // not show up as replies in the next call.
        bot.Collect(200ms);  // the rest of the marker's lines
        return seen;
    }
    // Joins the command names with a trailing space. An empty result means nothing arrived, not
    // even an error reply, which is what the refusal test checks.
    static std::string Names(const std::vector<Command>& commands) {
        std::string names;
        for (const Command& c : commands) names += c.name + " ";
        return names;
    }
    // Empty when no TechMsg came; callers use value(), which throws in that case and fails the
    // test.
    static std::optional<cmd::TechMsg> Tech(Bot& bot) { return bot.WaitFor<cmd::TechMsg>(); }

    static cmd::RGetAInfo Record(Bot& admin, const std::string& nick) {
        admin.Send(cmd::GetAInfo{nick});
        cmd::RGetAInfo info;
        const auto got = admin.WaitFor("RGetAInfo");
        EXPECT_TRUE(got && cmd::Decode(*got, info));
        // Seventeen fields on the wire, the eleventh (once the password) empty.
        EXPECT_EQ(got ? got->fieldCount : 0, 17);
        EXPECT_EQ(info.unusedSecret, "");
        return info;
    }
    // What an administrator can read back, as text: two users' records, the black list, the
    // info lines, the groups and rooms, and the codecs in the store.
    std::string Snapshot(Bot& admin) {
        std::string all;
        for (const char* nick : {"bob", "carol"}) {
            cmd::RGetAInfo r = Record(admin, nick);
            all += r.nickname + " " + r.type + " " + r.expiry + " " + r.rights + " " + r.color +
                   " " + r.painter + r.echo + "\n";
        }
        for (const auto* request : {"GetBlack", "GetInfoList"}) {
            // Each request goes out with one empty field. Only the list rows are kept, each as its
            // command name followed by all of its fields.
            admin.Send(request, {""});
            for (const Command& c : Before(admin)) {
                if (c.name != "RGetBlack" && c.name != "RGetInfoList") continue;
                all += c.name;
                for (int i = 1; i <= c.fieldCount; ++i) all += " " + c.Field(i);
                all += "\n";
            }
        }
        admin.Send(cmd::GetGroups{"admin"});
        for (const Command& c : Before(admin))
            if (cmd::RGetGroups g; cmd::Decode(c, g)) all += "group " + g.group + "\n";
        for (const auto& [room, codec] : Codecs()) all += room + " codec " + codec + "\n";
        return all;
    }
    // Reads the codec of every room straight from the running server's SQLite store. The callback
    // fills the map by room name, so duplicate names keep the last row. A failed open still leaves
    // a handle that is closed, and the map is empty.
    std::map<std::string, std::string> Codecs() {
        std::map<std::string, std::string> out;
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(server_->DbPath().c_str(), &db), SQLITE_OK);
        sqlite3_exec(
            db, "SELECT name, codec FROM rooms",
            [](void* o, int, char** values, char**) {
                (*static_cast<std::map<std::string, std::string>*>(o))[values[0]] = values[1];
                return 0;
            },
            &out, nullptr);
        sqlite3_close(db);
        return out;
    }

    std::unique_ptr<TarnixdProcess> stopped_, server_;
};

// A normal user and a moderator send every administration command: none is answered, none
// changes anything (also after a restart), and the session goes on. Moderators keep what
// they may do in rooms (kick, restrict, close a room), so only the normal user sends those.
TEST_F(AdminE2ETest, NobodyBelowAnAdministratorGetsAnythingDone) {
    auto admin = Online("admin", "admin123");
    auto bob = Online("bob", "bob123");
    bob->Send(cmd::JoinRoom{"bob", "General", "Lobby", "", "0", ""});
    // Bob sits in Lobby, so the kick, move and close cases have a real target.
    ASSERT_TRUE(bob->WaitFor<cmd::RJoinRoom>() && bob->WaitFor<cmd::SetVoiceType>());
    const std::string before = Snapshot(*admin);

    // moderatorToo is false only for room commands (kick, restrict, delete a room) that moderators
    // may still use.
    struct Case {
        std::string request;
        bool moderatorToo;
    };
    const Case cases[] = {
        {cmd::Encode(cmd::GetOnLineCount{"x"}), true},
        {cmd::Encode(cmd::GetAInfo{"bob"}), true},
        {cmd::Encode(cmd::DelUser{"carol"}), true},
        {cmd::Encode(cmd::CloseUser{"bob", "bye"}), true},
        {cmd::Encode(cmd::SetUserType{"carol", "3", ""}), true},
        {cmd::Encode(cmd::SetRest{"carol", "0", "0"}), true},
        {cmd::Encode(cmd::SetUColor{"carol", "255"}), true},
        {cmd::Encode(cmd::MoveUser{"General", "Help Desk", "bob"}), true},
        {cmd::Encode(cmd::SysMsg{"hello all"}), true},
        {cmd::Encode(cmd::DelGroup{"Sports"}), true},
        {cmd::Encode(cmd::SetCodec{"5", "General", "Lobby"}), true},
        {cmd::Encode(cmd::GetBlack{}), true},
        {cmd::Encode(cmd::AddBlack{"carol", "", "", ""}), true},
        {cmd::Encode(cmd::EditBlack{"carol", "20300101"}), true},
        {cmd::Encode(cmd::DelBlack{"carol"}), true},
        {cmd::Encode(cmd::GetInfoList{}), true},
        {cmd::Encode(cmd::AddInfoList{"new line"}), true},
        {cmd::Encode(cmd::DelInfoList{"Welcome to TarnixChat!"}), true},
        {cmd::Encode(cmd::SetPass{"carol", "hacked1"}), true},
        {cmd::Encode(cmd::KikUser{"bob"}), false},
        {cmd::Encode(cmd::SetRDot{"carol", "1111"}), false},
        {cmd::Encode(cmd::DelRoom{"General", "Lobby"}), false},
    };
    for (const auto& [nick, password, moderator] :
         {std::tuple{"alice", "alice123", false}, {"moderator", "moderator123", true}}) {
        auto bot = Online(nick, password);
        // Drains the traffic that follows the logon, so the first case starts with nothing
        // pending.
        Before(*bot);
        for (const Case& c : cases) {
            if (moderator && !c.moderatorToo) continue;
            bot->SendText(c.request);
            EXPECT_EQ(Names(Before(*bot)), "") << nick << ": " << c.request;
        }
        EXPECT_TRUE(bot->Connected()) << nick;
    }
    // None of the attempts against bob (kick, close, move) reached him.
    EXPECT_EQ(Names(Before(*bob)), "");
    EXPECT_EQ(Snapshot(*admin), before);
    // Carol still logs on with her old password, so SetPass, DelUser and AddBlack had no effect.
    EXPECT_EQ(LogonResult("carol", "carol123"), "OK");

    admin.reset();
    bob.reset();
    Restart();
    auto again = Online("admin", "admin123");
    EXPECT_EQ(Snapshot(*again), before);
}

TEST_F(AdminE2ETest, EachCommandAsTheOthersSeeItAndAfterARestart) {
    auto admin = Online("admin", "admin123");
    auto alice = Online("alice", "alice123");
    // A distinct adapter address, so the record read below can show it.
    auto bob = Online("bob", "bob123", "AA-00-00-00-00-01");
    bob->Send(cmd::JoinRoom{"bob", "General", "Lobby", "", "0", ""});
    ASSERT_TRUE(bob->WaitFor<cmd::RJoinRoom>());

    const cmd::RGetAInfo record = Record(*admin, "bob");
    EXPECT_EQ(record.status + " " + record.ip + " " + record.mac,
              "OnLine 127.0.0.1 AA-00-00-00-00-01");
    EXPECT_EQ(record.room + "/" + record.group, "Lobby/General");
    admin->Send(cmd::GetOnLineCount{"admin"});
    // Three are online: admin, alice and bob.
    EXPECT_EQ(admin->WaitFor<cmd::RGetOnLineCount>().value().count, "3");

    // Changes to carol, who is offline; a colour goes to everyone online.
    admin->Send(cmd::SetUColor{"carol", "255"});
    // Carol is offline, but the colour change is still sent to bob.
    EXPECT_TRUE(bob->WaitFor<cmd::SetUColor>(
        [](const auto& c) { return c.nickname == "carol" && c.color == "255"; }));
    // Paid, not moderator: moderators are protected from restrictions.
    admin->Send(cmd::SetUserType{"carol", "1", "29991231"});
    EXPECT_EQ(Tech(*admin).value().text, "User type of carol changed");
    admin->Send(cmd::SetRest{"carol", "0", "1"});
    EXPECT_EQ(Tech(*admin).value().text, "Painter and echo permissions of carol changed");
    // No reply is awaited here; the "0010" restrictions are checked later in carol's logon answer.
    admin->Send(cmd::SetRDot{"carol", "0010"});
    admin->Send(cmd::SetCodec{"17", "General", "Help Desk"});
    EXPECT_EQ(Tech(*admin).value().text, "Voice codec of room Help Desk set to 17");
    admin->Send(cmd::AddInfoList{"Maintenance tonight"});
    EXPECT_TRUE(admin->WaitFor<cmd::RAddInfoList>());
    // A new info line is pushed to users who are online as RGetBInfo.
    EXPECT_EQ(bob->WaitFor<cmd::RGetBInfo>().value().text, "Maintenance tonight");
    admin->Send(cmd::SysMsg{"Hello everyone"});
    EXPECT_EQ(alice->WaitFor<cmd::SysMsg>().value().text, "Hello everyone");

    // Teleport into a locked room: the moved user's own entry passes once.
    alice->Send(cmd::NewRoom{"General", "Den", "secret1", "alice", "0", ""});
    ASSERT_TRUE(alice->WaitFor<cmd::RNewRoom>());
    alice->Send(cmd::JoinRoom{"alice", "General", "Den", "secret1", "0", ""});
    ASSERT_TRUE(alice->WaitFor<cmd::RJoinRoom>());
    admin->Send(cmd::MoveUser{"General", "Den", "bob"});
    EXPECT_EQ(Tech(*admin).value().text, "bob moved to room Den");
    const auto move = bob->WaitFor<cmd::MoveRoom>();
    ASSERT_TRUE(move);
    // The move lets bob into the locked room with an empty password once; after he leaves, the
    // same join is refused.
    bob->Send(cmd::JoinRoom{"bob", move->group, move->room, "", "0"});
    EXPECT_TRUE(bob->WaitFor<cmd::RJoinRoom>([](const auto& r) { return r.room == "Den"; }));
    bob->Send(cmd::ExitRoom{"bob", "General", "Den"});
    bob->Send(cmd::JoinRoom{"bob", "General", "Den", "", "0"});
    EXPECT_TRUE(bob->WaitFor<cmd::RJoinRNO>());

    // A kick by an administrator closes every room window.
    admin->Send(cmd::KikUser{"bob"});
    // The room "ALL" stands for every room window.
    EXPECT_EQ(bob->WaitFor<cmd::CloseChat>().value().room, "ALL");

    admin->Send(cmd::DelGroup{"Sports"});
    EXPECT_EQ(Tech(*admin).value().text, "Group Sports deleted");

    // Sessions ended by an administrator.
    admin->Send(cmd::CloseUser{"bob", "Time to go"});
    EXPECT_EQ(bob->WaitFor<cmd::CloseUserToClient>().value().text, "Time to go");
    // The connection closes after the text arrives, and only then does the administrator get the
    // confirmation.
    EXPECT_TRUE(bob->WaitClosed());
    EXPECT_EQ(Tech(*admin).value().text, "Session of bob closed");
    admin->Send(cmd::DelUser{"alice"});
    EXPECT_EQ(Tech(*admin).value().text, "User alice deleted");
    EXPECT_TRUE(alice->WaitFor<cmd::CloseUserToClient>());
    EXPECT_TRUE(alice->WaitClosed());

    // Taken before the restart so that the comparison after it tests persistence.
    const std::string before = Snapshot(*admin);
    admin.reset();
    Restart();
    EXPECT_EQ(LogonResult("alice", "alice123"), "NO");
    Bot carol;
    ASSERT_TRUE(carol.Connect(server_->ChatPort()));
    const auto logon = carol.Login("carol", "carol123");
    ASSERT_TRUE(logon);
    // Type 1, restrictions from SetRDot, colour 255, then painter "0" and echo "1" from SetRest,
    // joined as "01".
    EXPECT_EQ(logon->type + " " + logon->restrictions + " " + logon->color + " " +
                  logon->paintAllowed + logon->echoAllowed,
              "1 0010 255 01");
    auto again = Online("admin", "admin123");
    const std::string after = Snapshot(*again);
    EXPECT_EQ(after, before);
    // The expiry sent as 29991231 comes back as 31122999.
    EXPECT_NE(after.find("carol 1 31122999 0010 255 01"), std::string::npos) << after;
    EXPECT_NE(after.find("RGetInfoList Maintenance tonight"), std::string::npos);
    EXPECT_EQ(after.find("Sports"), std::string::npos);
    EXPECT_NE(after.find("Help Desk codec 17"), std::string::npos);
}

TEST_F(AdminE2ETest, AfterSetPassOnlyTheNewPasswordLogsOn) {
    auto admin = Online("admin", "admin123");
    admin->Send(cmd::SetPass{"bob", "brand-new"});
    EXPECT_EQ(Tech(*admin).value().text, "Password of bob changed");
    EXPECT_EQ(LogonResult("bob", "bob123"), "NO");
    EXPECT_EQ(LogonResult("bob", "brand-new"), "OK");
    // The log never carries it.
    EXPECT_EQ(server_->LogText().find("brand-new"), std::string::npos);
    admin.reset();
    Restart();
    EXPECT_EQ(LogonResult("bob", "bob123"), "NO");
    EXPECT_EQ(LogonResult("bob", "brand-new"), "OK");
}

TEST_F(AdminE2ETest, BansByNicknameAndAdapterExpiryAndRemoval) {
    auto admin = Online("admin", "admin123");
    auto bob = Online("bob", "bob123");

    // By nickname: the session ends, logon and registration are refused.
    admin->Send(cmd::AddBlack{"bob", "", "", ""});
    EXPECT_TRUE(admin->WaitFor<cmd::RAddBlack>());
    EXPECT_TRUE(bob->WaitFor<cmd::CloseUserToClient>());
    EXPECT_TRUE(bob->WaitClosed());
    admin->Send(cmd::AddBlack{"newcomer", "29991231", "", ""});
    EXPECT_EQ(admin->WaitFor<cmd::RAddBlack>().value().date, "31122999");
    {
        Bot fresh;
        ASSERT_TRUE(fresh.Connect(server_->ChatPort()));
        // A blacklisted nickname cannot be registered, even before anyone has it.
        EXPECT_FALSE(fresh.Register("newcomer", "secret1"));
    }
    // By adapter address, for every nickname.
    admin->Send(cmd::AddBlack{"shared-pc", "", "", "BA-D0-00-00-00-01"});
    EXPECT_TRUE(admin->WaitFor<cmd::RAddBlack>());
    // Expired: no longer in force.
    admin->Send(cmd::AddBlack{"carol", "20100815", "", ""});
    EXPECT_TRUE(admin->WaitFor<cmd::RAddBlack>());

    admin.reset();
    Restart();
    EXPECT_EQ(LogonResult("bob", "bob123"), "NO");
    // The address given in lower case is still refused, so matching ignores case.
    EXPECT_EQ(LogonResult("alice", "alice123", "ba-d0-00-00-00-01"), "NO");
    EXPECT_EQ(LogonResult("alice", "alice123"), "OK");
    EXPECT_EQ(LogonResult("carol", "carol123"), "OK");

    auto again = Online("admin", "admin123");
    again->Send(cmd::GetBlack{});
    std::vector<cmd::RGetBlack> rows;
    for (const Command& c : Before(*again))
        if (cmd::RGetBlack row; cmd::Decode(c, row)) rows.push_back(row);
    // The rows come back sorted by nickname (bob, carol, newcomer, shared-pc), not in the order
    // they were added.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].nickname + " " + rows[0].date, "bob ");
    EXPECT_EQ(rows[1].nickname + " " + rows[1].date, "carol 15082010");
    EXPECT_EQ(rows[3].nickname + " " + rows[3].mac, "shared-pc BA-D0-00-00-00-01");

    // "Remove": bob is back.
    again->Send(cmd::DelBlack{"bob"});
    EXPECT_EQ(again->WaitFor<cmd::RDelBlack>().value().nickname, "bob");
    // Once the row is removed, bob's old password logs on again.
    EXPECT_EQ(LogonResult("bob", "bob123"), "OK");
}

}  // namespace
}  // namespace tarnix::testbot
