// SPDX-License-Identifier: MIT
// tarnixd seen from the wire: a real server process, bots as its users.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "bot/Bot.h"
#include "bot/ProcessInfo.h"
#include "bot/TarnixdProcess.h"
#include "storage/Jpeg.h"

namespace tarnix::testbot {
namespace {

// Demo accounts seeded by --seed-demo (docs/SERVER.md): alice lists bob and carol, bob
// lists alice, O'Brien exists for the apostrophe search.
class TarnixdTest : public ::testing::Test {
protected:
    void StartServer(std::string config = "", std::vector<std::string> args = {"--seed-demo"}) {
        TarnixdProcess::Options options;
        options.config = std::move(config);
        options.extraArgs = std::move(args);
        server_ = std::make_unique<TarnixdProcess>(options);
        ASSERT_TRUE(server_->Start()) << server_->Error();
    }
    void SetUp() override { StartServer(); }

    std::unique_ptr<Bot> Online(const std::string& nick, const std::string& password) {
        auto bot = std::make_unique<Bot>();
        EXPECT_TRUE(bot->Connect(server_->ChatPort()));
        EXPECT_TRUE(bot->LoginOk(nick, password)) << nick;
        return bot;
    }

    // Commands of one transmission arrive together and in order, so a request sent after
    // the one under test marks the point by which any reply to the first has arrived.
    std::vector<Command> UntilMarker(Bot& bot) {
        bot.Send(cmd::GetBInfo{bot.Nick()});
        std::vector<Command> seen;
        auto marker = bot.WaitFor([&](const Command& c) {
            if (cmd::RGetBInfo line; cmd::Decode(c, line)) return true;
            seen.push_back(c);
            return false;
        });
        EXPECT_TRUE(marker.has_value());
        // Non-matching commands stay queued too; take them so later waits start clean.
        bot.TakePending();
        return seen;
    }

    // Whether a command of type C (that matches) is among cmds.
    template <class C>
    static bool Has(
        const std::vector<Command>& cmds,
        const std::function<bool(const C&)>& match = [](const C&) { return true; }) {
        for (const Command& c : cmds)
            if (C typed; cmd::Decode(c, typed) && match(typed)) return true;
        return false;
    }

    // Matches a command whose nickname member is nick.
    static auto Named(std::string nick) {
        return [nick](const auto& c) { return c.nickname == nick; };
    }

    std::unique_ptr<TarnixdProcess> server_;
};

TEST_F(TarnixdTest, RegistrationChecksNicknameAndPasswordThenLogsOn) {
    Bot bot;
    ASSERT_TRUE(bot.Connect(server_->ChatPort()));
    struct Case {
        std::string nick, password;
        bool ok;
    };
    const Case cases[] = {
        {"zed", "pw-zed-77", true},                // shortest nickname
        {"fiver", "12345", true},                  // shortest password
        {std::string(26, 'n'), "secret1", true},   // longest nickname
        {"ZED", "12345", false},                   // taken, whatever the case
        {"zo", "12345", false},                    // too short
        {std::string(27, 'n'), "secret1", false},  // too long
        {"new\x01user", "secret1", false},         // control character
        {"mark\xAEuser", "secret1", false},        // byte the client strips
        {"sep\x9Cuser", "secret1", false},         // would split the command
        {"shortpass", "1234", false},              // password too short
    };
    for (const Case& c : cases) EXPECT_EQ(bot.Register(c.nick, c.password), c.ok) << c.nick;

    // Requests before logon are dropped: a reply would come before RLogin.
    bot.Send(cmd::GetBInfo{"zed"});
    auto wrong = bot.Login("zed", "wrong-password");
    ASSERT_TRUE(wrong);
    EXPECT_NE(wrong->result, "OK");
    EXPECT_NE(bot.Login("nobody", "12345").value().result, "OK");
    auto ok = bot.Login("zed", "pw-zed-77", "AA-BB-CC-DD-EE-FF");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(Has<cmd::RGetBInfo>(bot.TakePending()));
    const cmd::RLogin& r = *ok;
    EXPECT_EQ(r.result, "OK");
    EXPECT_EQ(r.nickname, "zed");
    EXPECT_EQ(r.password, "pw-zed-77");  // echoes what was sent
    EXPECT_EQ(r.type, "0");
    EXPECT_EQ(r.restrictions, "0000");
    EXPECT_EQ(r.voicePort, std::to_string(server_->Ports().voice));
    EXPECT_EQ(r.videoPort, std::to_string(server_->Ports().video));
    EXPECT_EQ(r.paintAllowed, "1");
    EXPECT_EQ(r.echoAllowed, "1");
    EXPECT_GT(SafeStrToInt(r.userId), 0);
    EXPECT_EQ(r.voiceHost, "127.0.0.1");
    EXPECT_EQ(r.videoHost, "127.0.0.1");

    // A second Login on a logged-on connection is dropped.
    bot.Send(cmd::Login{"zed", "pw-zed-77", ""});
    EXPECT_FALSE(Has<cmd::RLogin>(UntilMarker(bot)));

    // The store keeps a salted hash, never the password.
    EXPECT_EQ(server_->Stop(), 0);
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream in(server_->DbPath().string() + suffix, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find("pw-zed-77"), std::string::npos) << suffix;
    }
}

TEST_F(TarnixdTest, PresenceReachesContactsAndOthersDifferently) {
    auto alice = Online("alice", "alice123");  // lists bob
    auto carol = Online("carol", "carol123");  // lists nobody
    alice->TakePending();
    carol->TakePending();
    // carol's logon: alice lists carol, so she hears both OnLine and CLOnLine.
    alice->Send(cmd::GetAllOnLine{"alice"});
    auto all = alice->WaitFor<cmd::OnLine>(Named("carol"));
    ASSERT_TRUE(all);
    EXPECT_EQ(all->userId, carol->UserId());

    auto bob = Online("bob", "bob123");
    auto online = alice->WaitFor<cmd::OnLine>(Named("bob"));
    ASSERT_TRUE(online);
    EXPECT_EQ(online->userId, bob->UserId());
    EXPECT_TRUE(alice->WaitFor<cmd::CLOnLine>(Named("bob")));
    ASSERT_TRUE(carol->WaitFor<cmd::OnLine>(Named("bob")));
    EXPECT_FALSE(Has<cmd::CLOnLine>(UntilMarker(*carol)));

    // bob's own lists: everyone online, and his contact alice marked as online.
    bob->Send(cmd::GetAllOnLine{"bob"});
    EXPECT_TRUE(bob->WaitFor<cmd::OnLine>(Named("alice")));
    EXPECT_TRUE(bob->WaitFor<cmd::OnLine>(Named("carol")));
    bob->Send(cmd::GetCList{"bob"});
    EXPECT_TRUE(bob->WaitFor<cmd::CLOnLine>(Named("alice")));

    // A request that names another user as its sender is dropped.
    carol->Send(cmd::AddCList{"alice", "bob"});
    EXPECT_FALSE(Has<cmd::CLOnLine>(UntilMarker(*carol)));

    bob->Disconnect();
    auto gone = alice->WaitFor<cmd::CLOffLine>(Named("bob"));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->userId, online->userId);
    EXPECT_TRUE(carol->WaitFor<cmd::OffLine>(Named("bob")));

    // Contact list edits: bob offline appears as CLOffLine; deleting answers RDelCList.
    carol->Send(cmd::AddCList{"carol", "bob"});
    EXPECT_TRUE(carol->WaitFor<cmd::CLOffLine>(Named("bob")));
    carol->Send(cmd::GetCList{"carol"});
    EXPECT_TRUE(carol->WaitFor<cmd::CLOffLine>(Named("bob")));
    carol->Send(cmd::DelCList{"carol", "bob"});
    EXPECT_TRUE(carol->WaitFor<cmd::RDelCList>(Named("bob")));
    carol->Send(cmd::GetCList{"carol"});
    EXPECT_FALSE(Has<cmd::CLOffLine>(UntilMarker(*carol), Named("bob")));
}

TEST_F(TarnixdTest, MessagesRelayWithReceiptsAndWaitForOfflineUsers) {
    auto alice = Online("alice", "alice123");
    // bob is offline: both messages wait for him, in order.
    alice->Send(cmd::PrivMsg{"bob", "alice", "first", "msg11", ""});
    auto stored = alice->WaitFor<cmd::RPrivMsg>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->window, "msg11");
    alice->Send(cmd::PrivMsg{"bob", "alice", "second", "msg11", ""});
    ASSERT_TRUE(alice->WaitFor<cmd::RPrivMsg>());

    auto bob = Online("bob", "bob123");
    auto first = bob->WaitFor<cmd::PrivMsgToClient>();
    auto second = bob->WaitFor<cmd::PrivMsgToClient>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->sender, "alice");
    EXPECT_EQ(first->html, "first");
    EXPECT_EQ(first->window, "msg11");
    EXPECT_EQ(first->senderId, alice->UserId());
    EXPECT_EQ(second->html, "second");

    // bob's client confirms each; alice's window learns they were delivered.
    bob->Send(cmd::RRPrivMsg{"alice", "msg11"});
    bob->Send(cmd::RRPrivMsg{"alice", "msg11"});
    for (int i = 0; i < 2; ++i) {
        auto receipt = alice->WaitFor<cmd::RRPrivMsg>();
        ASSERT_TRUE(receipt);
        EXPECT_EQ(receipt->window, "msg11");
    }

    // Online delivery, the other way round.
    bob->Send(cmd::PrivMsg{"alice", "bob", "<b>hi</b>", "msg22", alice->UserId()});
    auto accepted = bob->WaitFor<cmd::RPrivMsg>();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->window, "msg22");
    auto live = alice->WaitFor<cmd::PrivMsgToClient>();
    ASSERT_TRUE(live);
    EXPECT_EQ(live->sender, "bob");
    EXPECT_EQ(live->html, "<b>hi</b>");
    EXPECT_EQ(live->senderId, bob->UserId());

    // A receipt for a message never received, and a message sent in someone else's
    // name, are dropped: alice's next command is carol's real message.
    auto carol = Online("carol", "carol123");
    carol->Send(cmd::RRPrivMsg{"alice", "msg11"});
    carol->Send(cmd::PrivMsg{"alice", "bob", "forged", "w", ""});
    carol->Send(cmd::PrivMsg{"alice", "carol", "real", "w", ""});
    auto next = alice->WaitFor([](const Command& c) {
        return c.name == cmd::RRPrivMsg::Name || c.name == cmd::PrivMsgToClient::Name;
    });
    ASSERT_TRUE(next);
    cmd::PrivMsgToClient real;
    ASSERT_TRUE(cmd::Decode(*next, real));
    EXPECT_EQ(real.html, "real");

    // Confirmed messages are gone from the store.
    bob->Disconnect();
    auto again = Online("bob", "bob123");
    EXPECT_FALSE(Has<cmd::PrivMsgToClient>(UntilMarker(*again)));
}

TEST_F(TarnixdTest, HistoryListsPartnersShowsConversationAndDeletesOwnCopy) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    alice->Send(cmd::PrivMsg{"bob", "alice", "hello bob", "m1", ""});
    ASSERT_TRUE(bob->WaitFor<cmd::PrivMsgToClient>());
    bob->Send(cmd::PrivMsg{"alice", "bob", "hello alice", "m2", ""});
    ASSERT_TRUE(alice->WaitFor<cmd::PrivMsgToClient>());

    alice->Send(cmd::GetHList{alice->UserId(), "alice"});
    auto entry = alice->WaitFor<cmd::HList>();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->userId, bob->UserId());
    EXPECT_EQ(entry->nickname, "bob");

    alice->Send(cmd::GetHist{bob->UserId(), "bob"});
    auto hist = alice->WaitFor<cmd::Hist>();
    ASSERT_TRUE(hist);
    EXPECT_EQ(hist->userId, bob->UserId());
    EXPECT_EQ(hist->nickname, "bob");
    const std::string& html = hist->html;
    const auto mine = html.find("hello bob"), theirs = html.find("hello alice");
    ASSERT_NE(mine, std::string::npos);
    ASSERT_NE(theirs, std::string::npos);
    EXPECT_LT(mine, theirs);
    EXPECT_NE(html.find("#000080\"><b>alice ("), std::string::npos);  // own lines navy
    EXPECT_NE(html.find("#800000\"><b>bob ("), std::string::npos);    // partner's maroon

    alice->Send(cmd::DelHist{bob->UserId(), "bob"});
    alice->Send(cmd::GetHist{bob->UserId(), "bob"});
    auto empty = alice->WaitFor<cmd::Hist>();
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->html, "");
    bob->Send(cmd::GetHist{alice->UserId(), "alice"});
    auto kept = bob->WaitFor<cmd::Hist>();
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->html.find("hello bob"), std::string::npos);
}

TEST_F(TarnixdTest, HistoryOutlivesARestart) {
    auto alice = Online("alice", "alice123");
    alice->Send(cmd::PrivMsg{"bob", "alice", "kept across restarts", "m1", ""});
    ASSERT_TRUE(alice->WaitFor<cmd::RPrivMsg>());
    alice.reset();
    const std::filesystem::path dir = server_->Dir();
    EXPECT_EQ(server_->Stop(), 0);

    TarnixdProcess::Options options;
    options.dir = dir;
    TarnixdProcess again(options);
    ASSERT_TRUE(again.Start()) << again.Error();
    Bot bob;
    ASSERT_TRUE(bob.Connect(again.ChatPort()));
    ASSERT_TRUE(bob.LoginOk("bob", "bob123"));
    EXPECT_TRUE(bob.WaitFor<cmd::PrivMsgToClient>(
        [](const auto& m) { return m.html == "kept across restarts"; }));
    bob.Send(cmd::GetHList{bob.UserId(), "bob"});
    EXPECT_TRUE(bob.WaitFor<cmd::HList>(Named("alice")));
}

TEST_F(TarnixdTest, SecondLogonEndsTheFirstSession) {
    auto first = Online("alice", "alice123");
    auto carol = Online("carol", "carol123");
    auto second = Online("alice", "alice123");
    EXPECT_TRUE(first->WaitFor<cmd::AlreadyLogin>());
    EXPECT_TRUE(first->WaitClosed());
    // The new session is the one messages reach, and nobody saw alice go offline.
    carol->Send(cmd::PrivMsg{"alice", "carol", "still there?", "w", ""});
    EXPECT_TRUE(second->WaitFor<cmd::PrivMsgToClient>(
        [](const auto& m) { return m.html == "still there?"; }));
    EXPECT_FALSE(Has<cmd::OffLine>(UntilMarker(*carol), Named("alice")));
}

TEST_F(TarnixdTest, SearchReadsTheClientsExpressionsAndNothingElse) {
    auto bob = Online("bob", "bob123");
    struct Case {
        std::string expression;
        std::vector<std::string> hits;  // empty: RFind "NO"
    };
    const Case cases[] = {
        {"Name = 'O'Brien'", {"O'Brien"}},
        {"Name = 'alice'", {"alice"}},
        {"Sex = 'F' and Age>='25'", {"alice"}},
        {"Age <= '30' and Country = '1'", {"alice"}},
        {"Sex = 'M' and Age>='30' and Age<='40' and Country = '1'", {"admin", "bob"}},
        {"Name = 'nobody'", {}},
        {"Name = 'x' or '1'='1'", {}},
        {"Name = 'alice' OR 1=1 --'", {}},
        {"1=1", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        bob->Send(cmd::Find{c.expression, ""});
        if (c.hits.empty()) {
            auto none = bob->WaitFor<cmd::RFind>();
            ASSERT_TRUE(none) << c.expression;
            EXPECT_EQ(none->result, "NO") << c.expression;
            continue;
        }
        for (const std::string& nick : c.hits) {
            auto hit = bob->WaitFor<cmd::RFind>();
            ASSERT_TRUE(hit) << c.expression;
            EXPECT_EQ(hit->result, "OK");
            EXPECT_EQ(hit->nickname, nick) << c.expression;
        }
        EXPECT_FALSE(Has<cmd::RFind>(UntilMarker(*bob))) << c.expression;
    }
    bob->Send(cmd::Find{"Name = 'bob'", ""});
    auto self = bob->WaitFor<cmd::RFind>();
    ASSERT_TRUE(self);
    EXPECT_EQ(self->status, "Online");
}

TEST_F(TarnixdTest, SearchHitsAreCapped) {
    server_.reset();
    StartServer("[limits]\nfind_max_hits = 2\n");
    auto bob = Online("bob", "bob123");
    bob->Send(cmd::Find{"Age >= '1'", ""});
    const auto hit = [](const cmd::RFind& r) { return r.result == "OK"; };
    EXPECT_TRUE(bob->WaitFor<cmd::RFind>(hit));
    EXPECT_TRUE(bob->WaitFor<cmd::RFind>(hit));
    EXPECT_FALSE(Has<cmd::RFind>(UntilMarker(*bob)));
}

TEST_F(TarnixdTest, FileOffersAreRelayedOnlyBetweenTheTwoUsers) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    auto carol = Online("carol", "carol123");

    alice->Send(cmd::PrivFile{"bob", "alice", "notes.txt", "1.00kB"});
    auto offer = bob->WaitFor<cmd::PrivFileToClient>();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->sender, "alice");
    EXPECT_EQ(offer->fileName, "notes.txt");
    EXPECT_EQ(offer->size, "1.00kB");
    EXPECT_EQ(offer->senderId, alice->UserId());

    // carol has no offer from alice: her answer goes nowhere.
    carol->Send(cmd::RPrivFile{"OK", "alice", "127.0.0.9", "9999"});
    bob->Send(cmd::RPrivFile{"OK", "alice", "127.0.0.1", "5001"});
    auto answer = alice->WaitFor<cmd::RPrivFileToClient>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->peer, "bob");
    EXPECT_EQ(answer->result, "OK");
    EXPECT_EQ(answer->address, "127.0.0.1");
    EXPECT_EQ(answer->port, "5001");

    alice->Send(cmd::PrivFile{"bob", "alice", "big.iso", "1.00GB"});
    ASSERT_TRUE(bob->WaitFor<cmd::PrivFileToClient>());
    bob->Send(cmd::RPrivFile{.result = "NO", .peer = "alice"});
    auto refused = alice->WaitFor<cmd::RPrivFileToClient>();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->peer, "bob");
    EXPECT_EQ(refused->result, "NO");
    EXPECT_FALSE(Has<cmd::RPrivFileToClient>(UntilMarker(*alice)));
}

TEST_F(TarnixdTest, DetailsAndPhotoChangeOnlyForTheirOwnerOrAnAdministrator) {
    auto bob = Online("bob", "bob123");
    bob->Send(cmd::GetInfo{"alice"});
    auto info = bob->WaitFor<cmd::RGetInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->nickname, "alice");
    EXPECT_EQ(info->sex, "F");
    EXPECT_EQ(info->age, "27");

    // bob may not edit alice.
    bob->Send(cmd::SetInfo{"alice", "alice", "7", "Male", "99", "bob123"});
    EXPECT_FALSE(Has<cmd::RSetInfo>(UntilMarker(*bob)));

    // His own details and photo.
    // A real picture (the server reads its header), with the protocol's marker bytes after it.
    const std::vector<std::uint8_t> pixels(8 * 8 * 4, 0x80);
    const std::string jpeg = EncodeJpeg(pixels.data(), 8, 8, 8 * 4) + "\x9A\x9C";
    std::string text = cmd::Encode(cmd::SetInfo{"bob", "bob", "44", "Male", "32", "newpass1"});
    cmd::Append(text, cmd::SetPhoto{"bob", EscapeBinaryField(jpeg)});
    bob->SendText(text);
    auto set = bob->WaitFor<cmd::RSetInfo>();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->nickname, "bob");
    EXPECT_EQ(set->country, "44");
    EXPECT_EQ(set->sex, "M");
    EXPECT_EQ(set->age, "32");
    EXPECT_EQ(set->password, "newpass1");
    EXPECT_EQ(set->previousNickname, "bob");
    bob->Send(cmd::GetPhoto{"bob"});
    auto photo = bob->WaitFor<cmd::RGetPhoto>();
    ASSERT_TRUE(photo);
    EXPECT_EQ(UnescapeBinaryField(photo->photo), jpeg);

    // Something that is not a JPEG is refused; the old photo stays.
    bob->Send(cmd::SetPhoto{"bob", "GIF89a"});
    bob->Send(cmd::GetPhoto{"bob"});
    EXPECT_EQ(UnescapeBinaryField(bob->WaitFor<cmd::RGetPhoto>().value().photo), jpeg);

    // The new password works from now on.
    Bot again;
    ASSERT_TRUE(again.Connect(server_->ChatPort()));
    EXPECT_TRUE(again.LoginOk("bob", "newpass1"));

    // An administrator edits carol; the details window sends the administrator's own
    // password in the password box, which must not become carol's.
    auto admin = Online("admin", "admin123");
    admin->Send(cmd::SetInfo{"carol", "carol", "33", "Female", "25", "admin123"});
    auto byAdmin = admin->WaitFor<cmd::RSetInfo>();
    ASSERT_TRUE(byAdmin);
    EXPECT_EQ(byAdmin->country, "33");
    Bot carol;
    ASSERT_TRUE(carol.Connect(server_->ChatPort()));
    EXPECT_TRUE(carol.LoginOk("carol", "carol123"));
}

TEST_F(TarnixdTest, KeepAliveEndsSilentSessionsOnly) {
    server_.reset();
    StartServer("[server]\nkeepalive_interval_ms = 100\n");
    Bot silent;
    silent.SetAutoKeepAlive(false);
    ASSERT_TRUE(silent.Connect(server_->ChatPort()));
    ASSERT_TRUE(silent.LoginOk("alice", "alice123"));
    auto alive = Online("carol", "carol123");  // does not list alice

    // The keep-alive travels as the bare 3-byte body: a command p with no fields.
    auto ping =
        silent.WaitFor([](const Command& c) { return c.name == cmd::KeepAliveToClient::Name; });
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->fieldCount, 0);
    // Blocking bots answer only while they read, so read both in turn.
    std::vector<Command> heard;
    for (int i = 0; i < 250 && !silent.WaitClosed(10ms); ++i) {
        auto more = alive->Collect(10ms);
        heard.insert(heard.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(silent.WaitClosed(0ms));
    EXPECT_TRUE(Has<cmd::OffLine>(heard, Named("alice")) ||
                alive->WaitFor<cmd::OffLine>(Named("alice")));
    // carol answered every keep-alive and is still served.
    alive->Send(cmd::GetInfo{"bob"});
    EXPECT_TRUE(alive->WaitFor<cmd::RGetInfo>());
    EXPECT_GE(alive->KeepAlivesSeen(), 3);
}

TEST_F(TarnixdTest, HelperThreadsRunBelowTheEventThread) {
    server_.reset();
    StartServer("[server]\nbackground_nice = 7\n[security]\nhash_threads = 2\n");
    // The nice value (field 19) of each thread, the event thread (the main one) first.
    std::vector<int> values;
    for (const pid_t tid : ThreadIds(server_->Pid()))
        values.push_back(std::stoi(StatFields(server_->Pid(), tid).at(19 - 3)));
    // The event thread, two hash threads, the database thread and the work thread.
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0], 0);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_EQ(values[i], 7) << "thread " << i;
    // They still do their work: a logon hashes, reads the database and answers.
    EXPECT_TRUE(Online("alice", "alice123"));
}

TEST_F(TarnixdTest, GarbageLosesItsSessionWhileOthersCarryOn) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    std::mt19937 rng(7);
    std::string random(4096, '\0');
    for (char& c : random) c = static_cast<char>(rng());
    const std::string garbage[] = {
        random,
        std::string("\xB1") + "12x4567" + "body",  // header digits not decimal
        std::string("\xB1") + "9999999",           // over the frame limit
        std::string("\xB1") + "0000000",           // empty frame
    };
    for (const std::string& bytes : garbage) {
        Bot intruder;
        ASSERT_TRUE(intruder.Connect(server_->ChatPort()));
        ASSERT_TRUE(intruder.LoginOk("carol", "carol123"));
        intruder.SendRaw(bytes);
        EXPECT_TRUE(intruder.WaitClosed()) << bytes.size();
    }
    // A well-framed envelope around nonsense is merely ignored.
    Bot odd;
    ASSERT_TRUE(odd.Connect(server_->ChatPort()));
    odd.SendRaw(std::string("\xB1") + "0000040" + std::string(40, 'A'));
    odd.Send("NoSuchCommand", {"x"});
    ASSERT_TRUE(odd.LoginOk("carol", "carol123"));

    alice->Send(cmd::PrivMsg{"bob", "alice", "still working", "w", ""});
    EXPECT_TRUE(bob->WaitFor<cmd::PrivMsgToClient>(
        [](const auto& m) { return m.html == "still working"; }));
}

TEST_F(TarnixdTest, BlackListedNicknameAddressOrAdapterIsRefused) {
    const std::filesystem::path dir = server_->Dir();
    EXPECT_EQ(server_->Stop(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server_->DbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO bans(nickname, ip, mac) VALUES ('CAROL', '', ''), "
                           "('somebody', '', 'BA-D0-BA-D0-BA-D0')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    TarnixdProcess::Options options;
    options.dir = dir;
    TarnixdProcess again(options);
    ASSERT_TRUE(again.Start()) << again.Error();

    Bot bot;
    ASSERT_TRUE(bot.Connect(again.ChatPort()));
    EXPECT_EQ(bot.Login("carol", "carol123").value().result, "NO");  // any case
    EXPECT_EQ(bot.Login("bob", "bob123", "BA-D0-BA-D0-BA-D0").value().result, "NO");
    EXPECT_FALSE(bot.Register("Carol", "carol123"));
    EXPECT_EQ(bot.Login("bob", "bob123").value().result, "OK");

    // An address ban covers the whole connection.
    db = nullptr;
    ASSERT_EQ(sqlite3_open(server_->DbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO bans(nickname, ip) VALUES ('someone', '127.0.0.1')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Bot banned;
    ASSERT_TRUE(banned.Connect(again.ChatPort()));
    EXPECT_EQ(banned.Login("alice", "alice123").value().result, "NO");
}

TEST_F(TarnixdTest, ASessionThatDoesNotReadIsDropped) {
    server_.reset();
    StartServer("[server]\nmax_queue_bytes = 65536\n");
    Bot sleeper;  // logs on, then never reads again
    ASSERT_TRUE(sleeper.Connect(server_->ChatPort()));
    ASSERT_TRUE(sleeper.LoginOk("carol", "carol123"));
    auto bob = Online("bob", "bob123");  // does not list carol
    // 10 MB for carol: far more than her queue and the socket buffers hold.
    const std::string big(50000, 'x');
    for (int i = 0; i < 200; ++i) bob->Send(cmd::PrivMsg{"carol", "bob", big, "w", ""});
    EXPECT_TRUE(bob->WaitFor(
        [](const Command& c) {
            cmd::OffLine offline;
            return cmd::Decode(c, offline) && offline.nickname == "carol";
        },
        10s));
    // The server goes on serving the others.
    bob->Send(cmd::GetInfo{"alice"});
    EXPECT_TRUE(bob->WaitFor<cmd::RGetInfo>());
}

// ---- Delivery: every message answered OK or STORED reaches its recipient at least once ----

// The texts of the PrivMsgs that reach bot within window (confirming each when asked).
std::set<std::string> Receive(Bot& bot, std::chrono::milliseconds window, bool confirm) {
    std::set<std::string> texts;
    for (const Command& c : bot.Collect(window)) {
        cmd::PrivMsgToClient m;
        if (!cmd::Decode(c, m)) continue;
        texts.insert(m.html);
        if (confirm) bot.Send(cmd::RRPrivMsg{m.sender, m.window});
    }
    return texts;
}

// The texts whose PrivMsg the sender heard OK or STORED for, by window name (each
// message is sent in a window named after its text).
std::set<std::string> Accepted(const std::vector<Command>& answers) {
    std::set<std::string> out;
    for (const Command& c : answers)
        if (cmd::RPrivMsg r; cmd::Decode(c, r) && (r.result == "OK" || r.result == "STORED"))
            out.insert(r.window);
    return out;
}

TEST_F(TarnixdTest, MessagesSurviveASessionResetRightAfterLogon) {
    auto alice = Online("alice", "alice123");
    for (int i = 0; i < 50; ++i) {
        const std::string text = "m" + std::to_string(i);
        alice->Send(cmd::PrivMsg{"bob", "alice", text, text, ""});
    }
    std::vector<Command> answers;
    for (int i = 0; i < 50; ++i)
        if (auto a = alice->WaitFor(cmd::RPrivMsg::Name)) answers.push_back(*a);
    ASSERT_EQ(Accepted(answers).size(), 50u);
    // bob logs on and is gone before reading or confirming anything.
    {
        Bot reset;
        ASSERT_TRUE(reset.Connect(server_->ChatPort()));
        ASSERT_TRUE(reset.LoginOk("bob", "bob123"));
    }
    auto bob = Online("bob", "bob123");
    EXPECT_EQ(Receive(*bob, 1500ms, true), Accepted(answers));
    // Confirmed: they do not come again.
    bob->Disconnect();
    auto again = Online("bob", "bob123");
    EXPECT_TRUE(Receive(*again, 500ms, false).empty());
}

// Messages bob's session took but never confirmed are kept as soon as that session ends or
// is taken over by a new logon, not only once they have waited keep_unconfirmed_ms.
TEST_F(TarnixdTest, UnconfirmedMessagesAreKeptWhenTheRecipientsSessionEnds) {
    for (const bool takeover : {false, true}) {
        SCOPED_TRACE(takeover ? "taken over" : "disconnected");
        auto alice = Online("alice", "alice123");
        auto bob = Online("bob", "bob123");
        // Windows name the messages; the texts are 8-bit (cp1251), kept and read back as is.
        std::set<std::string> sent, texts;
        for (int i = 0; i < 20; ++i) {
            const std::string window = (takeover ? "t" : "d") + std::to_string(i);
            const std::string text = window + " \xCF\xF0\xE8\xE2\xE5\xF2 \xA0\x85";
            alice->Send(cmd::PrivMsg{"bob", "alice", text, window, ""});
            sent.insert(window);
            texts.insert(text);
        }
        ASSERT_EQ(Receive(*bob, 300ms, false), texts);
        EXPECT_TRUE(Accepted(alice->Collect(100ms)).empty());  // not confirmed, not yet kept
        std::unique_ptr<Bot> again;
        if (takeover) {
            again = Online("bob", "bob123");
        } else {
            bob->Disconnect();
        }
        EXPECT_EQ(Accepted(alice->Collect(400ms)), sent);
        if (!again) again = Online("bob", "bob123");
        EXPECT_EQ(Receive(*again, 500ms, true), texts);
        again->Disconnect();
        alice->Disconnect();
    }
}

TEST_F(TarnixdTest, ASlowRecipientsOverflowLosesNoAcceptedMessage) {
    server_.reset();
    StartServer("[server]\nmax_queue_bytes = 65536\n");
    Bot sleeper;  // logs on, then never reads again
    ASSERT_TRUE(sleeper.Connect(server_->ChatPort()));
    ASSERT_TRUE(sleeper.LoginOk("carol", "carol123"));
    auto bob = Online("bob", "bob123");
    for (int i = 0; i < 30; ++i) {
        const std::string text = "m" + std::to_string(i) + std::string(20000, 'x');
        bob->Send(cmd::PrivMsg{"carol", "bob", text, "m" + std::to_string(i), ""});
    }
    // Those carol's session took before it was dropped are kept then; the rest are stored.
    std::vector<Command> answers;
    for (int i = 0; i < 30; ++i) {
        auto answer = bob->WaitFor([](const Command& c) {
            return c.name == cmd::RPrivMsg::Name || c.name == cmd::TechMsg::Name;
        });
        ASSERT_TRUE(answer);
        answers.push_back(*answer);
    }
    const std::set<std::string> accepted = Accepted(answers);
    EXPECT_EQ(accepted.size(), 30u);
    sleeper.Disconnect();
    auto carol = Online("carol", "carol123");
    std::set<std::string> windows;
    for (const std::string& text : Receive(*carol, 2000ms, true))
        windows.insert(text.substr(0, text.find('x')));
    EXPECT_EQ(windows, accepted);
}

TEST_F(TarnixdTest, KillDuringABurstLosesNoAcceptedMessage) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    const auto burst = [&alice](int from) {
        for (int i = from; i < from + 300; ++i) {
            const std::string text = "m" + std::to_string(i);
            alice->Send(cmd::PrivMsg{"bob", "alice", text, text, ""});
        }
    };
    // bob reads but never confirms: the first burst is kept (and alice hears OK) once it has
    // waited keep_unconfirmed_ms; the server is killed while the second is on its way.
    burst(0);
    std::set<std::string> accepted = Accepted(alice->Collect(1300ms));
    ASSERT_FALSE(accepted.empty());
    burst(300);
    for (const std::string& text : Accepted(alice->Collect(60ms))) accepted.insert(text);
    std::set<std::string> received = Receive(*bob, 1ms, false);
    ::kill(server_->Pid(), SIGKILL);
    server_->Stop();
    for (const std::string& text : Receive(*bob, 100ms, false)) received.insert(text);

    TarnixdProcess::Options options;
    options.dir = server_->Dir();
    TarnixdProcess again(options);
    ASSERT_TRUE(again.Start()) << again.Error();
    Bot bob2;
    ASSERT_TRUE(bob2.Connect(again.ChatPort()));
    ASSERT_TRUE(bob2.LoginOk("bob", "bob123"));
    for (const std::string& text : Receive(bob2, 1500ms, true)) received.insert(text);
    for (const std::string& text : accepted) EXPECT_TRUE(received.count(text)) << text;
}

TEST_F(TarnixdTest, ALockedDatabaseLeavesRelayingGoingAndSaysWhatFails) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(server_->DbPath().c_str(), &outside), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outside, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 10; ++i) {
        const std::string text = "locked " + std::to_string(i);
        alice->Send(cmd::PrivMsg{"bob", "alice", text, "w", ""});
        auto m = bob->WaitFor<cmd::PrivMsgToClient>(2s);
        ASSERT_TRUE(m) << i;
        EXPECT_EQ(m->html, text);
        bob->Send(cmd::RRPrivMsg{"alice", "w"});
        // Confirmed by bob, so safe: OK, then the receipt.
        auto ok = alice->WaitFor<cmd::RPrivMsg>(2s);
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->result, "OK");
        EXPECT_TRUE(alice->WaitFor<cmd::RRPrivMsg>(2s));
    }
    // What needs the database says so: a message to an offline user, a registration.
    alice->Send(cmd::PrivMsg{"carol", "alice", "for later", "w", ""});
    auto refused = alice->WaitFor<cmd::TechMsg>();
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->text.find("database"), std::string::npos);
    Bot newcomer;
    ASSERT_TRUE(newcomer.Connect(server_->ChatPort()));
    newcomer.Send(cmd::NewUser{"newcomer", "secret1", "1", "", "", "", ""});
    auto why = newcomer.WaitFor<cmd::TechMsg>();
    ASSERT_TRUE(why);
    EXPECT_NE(why->text.find("database"), std::string::npos);
    // The registration window hears that it failed, as a server error and not "taken".
    auto failed = newcomer.WaitFor<cmd::RNewUser>();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->result, "ERROR");
    EXPECT_EQ(failed->nickname, "newcomer");
    EXPECT_EQ(failed->password, "");

    sqlite3_exec(outside, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(outside);
    alice->Send(cmd::PrivMsg{"carol", "alice", "for later", "w", ""});
    auto stored = alice->WaitFor<cmd::RPrivMsg>();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->result, "STORED");
    EXPECT_TRUE(newcomer.Register("newcomer", "secret1"));
    // The next written batch notes the database is back.
    std::string log;
    for (int i = 0; i < 40 && log.find("database available again") == std::string::npos; ++i) {
        std::this_thread::sleep_for(50ms);
        log = server_->LogText();
    }
    const auto first = log.find("database unavailable");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("database unavailable", first + 1), std::string::npos) << log;
    EXPECT_NE(log.find("database available again"), std::string::npos) << log;
}

TEST_F(TarnixdTest, ASecondServerOnTheSameDatabaseRefusesToStart) {
    TarnixdProcess::Options options;
    options.dir = server_->Dir();
    TarnixdProcess second(options);
    EXPECT_FALSE(second.Start(5s));
    EXPECT_NE((second.Error() + second.LogText()).find("in use by another tarnixd"),
              std::string::npos)
        << second.Error() << second.LogText();
    // The first one goes on.
    auto alice = Online("alice", "alice123");
    EXPECT_TRUE(alice->Connected());
}

TEST_F(TarnixdTest, StopsCleanlyOnSigterm) {
    auto alice = Online("alice", "alice123");
    EXPECT_EQ(server_->Stop(), 0);
    EXPECT_TRUE(alice->WaitClosed());
}

}  // namespace
}  // namespace tarnix::testbot
