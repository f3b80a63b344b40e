// SPDX-License-Identifier: MIT
// tarnixd seen from the wire: a real server process, bots as its users.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <random>

#include "bot/Bot.h"
#include "bot/TarnixdProcess.h"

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
        bot.Send("GetBInfo", {bot.Nick()});
        std::vector<Command> seen;
        auto marker = bot.WaitFor([&](const Command& c) {
            if (c.name == "RGetBInfo") return true;
            seen.push_back(c);
            return false;
        });
        EXPECT_TRUE(marker.has_value());
        // Non-matching commands stay queued too; take them so later waits start clean.
        bot.TakePending();
        return seen;
    }

    static bool Has(const std::vector<Command>& cmds, std::string_view name,
                    std::string_view field1 = {}) {
        for (const Command& c : cmds)
            if (c.name == name && (field1.empty() || c.Field(1) == field1)) return true;
        return false;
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
        {"zed", "pw-zed-77", true},                      // shortest nickname
        {"fiver", "12345", true},                        // shortest password
        {std::string(26, 'n'), "secret1", true},         // longest nickname
        {"ZED", "12345", false},                         // taken, whatever the case
        {"zo", "12345", false},                          // too short
        {std::string(27, 'n'), "secret1", false},        // too long
        {"new\x01user", "secret1", false},               // control character
        {"mark\xAEuser", "secret1", false},              // byte the client strips
        {"sep\x9Cuser", "secret1", false},               // would split the command
        {"shortpass", "1234", false},                    // password too short
    };
    for (const Case& c : cases) EXPECT_EQ(bot.Register(c.nick, c.password), c.ok) << c.nick;

    // Requests before logon are dropped: a reply would come before RLogin.
    bot.Send("GetBInfo", {"zed"});
    auto wrong = bot.Login("zed", "wrong-password");
    ASSERT_TRUE(wrong);
    EXPECT_NE(wrong->Field(1), "OK");
    EXPECT_NE(bot.Login("nobody", "12345").value().Field(1), "OK");
    auto ok = bot.Login("zed", "pw-zed-77", "AA-BB-CC-DD-EE-FF");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(Has(bot.TakePending(), "RGetBInfo"));
    const Command& r = *ok;
    EXPECT_EQ(r.Field(1), "OK");
    EXPECT_EQ(r.Field(2), "zed");
    EXPECT_EQ(r.Field(3), "pw-zed-77");  // echoes what was sent
    EXPECT_EQ(r.Field(5), "0");
    EXPECT_EQ(r.Field(7), "0000");
    EXPECT_EQ(r.Field(9), std::to_string(server_->Ports().voice));
    EXPECT_EQ(r.Field(10), std::to_string(server_->Ports().video));
    EXPECT_EQ(r.Field(11), "1");
    EXPECT_EQ(r.Field(12), "1");
    EXPECT_GT(SafeStrToInt(r.Field(13)), 0);
    EXPECT_EQ(r.Field(14), "127.0.0.1");
    EXPECT_EQ(r.Field(15), "127.0.0.1");

    // A second Login on a logged-on connection is dropped.
    bot.Send("Login", {"zed", "pw-zed-77", ""});
    EXPECT_FALSE(Has(UntilMarker(bot), "RLogin"));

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
    alice->Send("GetAllOnLine", {"alice"});
    auto all = alice->WaitFor("OnLine", 1, "carol");
    ASSERT_TRUE(all);
    EXPECT_EQ(all->Field(10), carol->UserId());

    auto bob = Online("bob", "bob123");
    auto online = alice->WaitFor("OnLine", 1, "bob");
    ASSERT_TRUE(online);
    EXPECT_EQ(online->Field(10), bob->UserId());
    EXPECT_TRUE(alice->WaitFor("CLOnLine", 1, "bob"));
    ASSERT_TRUE(carol->WaitFor("OnLine", 1, "bob"));
    EXPECT_FALSE(Has(UntilMarker(*carol), "CLOnLine"));

    // bob's own lists: everyone online, and his contact alice marked as online.
    bob->Send("GetAllOnLine", {"bob"});
    EXPECT_TRUE(bob->WaitFor("OnLine", 1, "alice"));
    EXPECT_TRUE(bob->WaitFor("OnLine", 1, "carol"));
    bob->Send("GetCList", {"bob"});
    EXPECT_TRUE(bob->WaitFor("CLOnLine", 1, "alice"));

    // A request that names another user as its sender is dropped.
    carol->Send("AddCList", {"alice", "bob"});
    EXPECT_FALSE(Has(UntilMarker(*carol), "CLOnLine"));

    bob->Disconnect();
    auto gone = alice->WaitFor("CLOffLine", 1, "bob");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->Field(2), online->Field(10));
    EXPECT_TRUE(carol->WaitFor("OffLine", 1, "bob"));

    // Contact list edits: bob offline appears as CLOffLine; deleting answers RDelCList.
    carol->Send("AddCList", {"carol", "bob"});
    EXPECT_TRUE(carol->WaitFor("CLOffLine", 1, "bob"));
    carol->Send("GetCList", {"carol"});
    EXPECT_TRUE(carol->WaitFor("CLOffLine", 1, "bob"));
    carol->Send("DelCList", {"carol", "bob"});
    EXPECT_TRUE(carol->WaitFor("RDelCList", 1, "bob"));
    carol->Send("GetCList", {"carol"});
    EXPECT_FALSE(Has(UntilMarker(*carol), "CLOffLine", "bob"));
}

TEST_F(TarnixdTest, MessagesRelayWithReceiptsAndWaitForOfflineUsers) {
    auto alice = Online("alice", "alice123");
    // bob is offline: both messages wait for him, in order.
    alice->Send("PrivMsg", {"bob", "alice", "first", "msg11", ""});
    auto stored = alice->WaitFor("RPrivMsg");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Field(3), "msg11");
    alice->Send("PrivMsg", {"bob", "alice", "second", "msg11", ""});
    ASSERT_TRUE(alice->WaitFor("RPrivMsg"));

    auto bob = Online("bob", "bob123");
    auto first = bob->WaitFor("PrivMsg");
    auto second = bob->WaitFor("PrivMsg");
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->Field(1), "alice");
    EXPECT_EQ(first->Field(2), "first");
    EXPECT_EQ(first->Field(3), "msg11");
    EXPECT_EQ(first->Field(4), alice->UserId());
    EXPECT_EQ(second->Field(2), "second");

    // bob's client confirms; alice's window learns it was delivered.
    bob->Send("RRPrivMsg", {"alice", "msg11"});
    auto receipt = alice->WaitFor("RRPrivMsg");
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->Field(2), "msg11");

    // Online delivery, the other way round.
    bob->Send("PrivMsg", {"alice", "bob", "<b>hi</b>", "msg22", alice->UserId()});
    auto accepted = bob->WaitFor("RPrivMsg");
    ASSERT_TRUE(accepted);
    EXPECT_EQ(accepted->Field(3), "msg22");
    auto live = alice->WaitFor("PrivMsg");
    ASSERT_TRUE(live);
    EXPECT_EQ(live->Field(1), "bob");
    EXPECT_EQ(live->Field(2), "<b>hi</b>");
    EXPECT_EQ(live->Field(4), bob->UserId());

    // A receipt for a message never received, and a message sent in someone else's
    // name, are dropped: alice's next command is carol's real message.
    auto carol = Online("carol", "carol123");
    carol->Send("RRPrivMsg", {"alice", "msg11"});
    carol->Send("PrivMsg", {"alice", "bob", "forged", "w", ""});
    carol->Send("PrivMsg", {"alice", "carol", "real", "w", ""});
    auto next = alice->WaitFor([](const Command& c) {
        return c.name == "RRPrivMsg" || c.name == "PrivMsg";
    });
    ASSERT_TRUE(next);
    EXPECT_EQ(next->name, "PrivMsg");
    EXPECT_EQ(next->Field(2), "real");

    // Delivered offline messages are gone from the store.
    bob->Disconnect();
    auto again = Online("bob", "bob123");
    EXPECT_FALSE(Has(UntilMarker(*again), "PrivMsg"));
}

TEST_F(TarnixdTest, HistoryListsPartnersShowsConversationAndDeletesOwnCopy) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    alice->Send("PrivMsg", {"bob", "alice", "hello bob", "m1", ""});
    ASSERT_TRUE(bob->WaitFor("PrivMsg"));
    bob->Send("PrivMsg", {"alice", "bob", "hello alice", "m2", ""});
    ASSERT_TRUE(alice->WaitFor("PrivMsg"));

    alice->Send("GetHList", {alice->UserId(), "alice"});
    auto entry = alice->WaitFor("HList");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->Field(1), bob->UserId());
    EXPECT_EQ(entry->Field(2), "bob");

    alice->Send("GetHist", {bob->UserId(), "bob"});
    auto hist = alice->WaitFor("Hist");
    ASSERT_TRUE(hist);
    EXPECT_EQ(hist->Field(1), bob->UserId());
    EXPECT_EQ(hist->Field(2), "bob");
    const std::string& html = hist->Field(3);
    const auto mine = html.find("hello bob"), theirs = html.find("hello alice");
    ASSERT_NE(mine, std::string::npos);
    ASSERT_NE(theirs, std::string::npos);
    EXPECT_LT(mine, theirs);
    EXPECT_NE(html.find("#000080\"><b>alice ("), std::string::npos);  // own lines navy
    EXPECT_NE(html.find("#800000\"><b>bob ("), std::string::npos);    // partner's maroon

    alice->Send("DelHist", {bob->UserId(), "bob"});
    alice->Send("GetHist", {bob->UserId(), "bob"});
    auto empty = alice->WaitFor("Hist");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->Field(3), "");
    bob->Send("GetHist", {alice->UserId(), "alice"});
    auto kept = bob->WaitFor("Hist");
    ASSERT_TRUE(kept);
    EXPECT_NE(kept->Field(3).find("hello bob"), std::string::npos);
}

TEST_F(TarnixdTest, HistoryOutlivesARestart) {
    auto alice = Online("alice", "alice123");
    alice->Send("PrivMsg", {"bob", "alice", "kept across restarts", "m1", ""});
    ASSERT_TRUE(alice->WaitFor("RPrivMsg"));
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
    EXPECT_TRUE(bob.WaitFor("PrivMsg", 2, "kept across restarts"));
    bob.Send("GetHList", {bob.UserId(), "bob"});
    EXPECT_TRUE(bob.WaitFor("HList", 2, "alice"));
}

TEST_F(TarnixdTest, SecondLogonEndsTheFirstSession) {
    auto first = Online("alice", "alice123");
    auto carol = Online("carol", "carol123");
    auto second = Online("alice", "alice123");
    EXPECT_TRUE(first->WaitFor("AlreadyLogin"));
    EXPECT_TRUE(first->WaitClosed());
    // The new session is the one messages reach, and nobody saw alice go offline.
    carol->Send("PrivMsg", {"alice", "carol", "still there?", "w", ""});
    EXPECT_TRUE(second->WaitFor("PrivMsg", 2, "still there?"));
    EXPECT_FALSE(Has(UntilMarker(*carol), "OffLine", "alice"));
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
        bob->Send("Find", {c.expression, ""});
        if (c.hits.empty()) {
            auto none = bob->WaitFor("RFind");
            ASSERT_TRUE(none) << c.expression;
            EXPECT_EQ(none->Field(1), "NO") << c.expression;
            continue;
        }
        for (const std::string& nick : c.hits) {
            auto hit = bob->WaitFor("RFind");
            ASSERT_TRUE(hit) << c.expression;
            EXPECT_EQ(hit->Field(1), "OK");
            EXPECT_EQ(hit->Field(2), nick) << c.expression;
        }
        EXPECT_FALSE(Has(UntilMarker(*bob), "RFind")) << c.expression;
    }
    bob->Send("Find", {"Name = 'bob'", ""});
    auto self = bob->WaitFor("RFind");
    ASSERT_TRUE(self);
    EXPECT_EQ(self->Field(6), "Online");
}

TEST_F(TarnixdTest, SearchHitsAreCapped) {
    server_.reset();
    StartServer("[limits]\nfind_max_hits = 2\n");
    auto bob = Online("bob", "bob123");
    bob->Send("Find", {"Age >= '1'", ""});
    EXPECT_TRUE(bob->WaitFor("RFind", 1, "OK"));
    EXPECT_TRUE(bob->WaitFor("RFind", 1, "OK"));
    EXPECT_FALSE(Has(UntilMarker(*bob), "RFind"));
}

TEST_F(TarnixdTest, FileOffersAreRelayedOnlyBetweenTheTwoUsers) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    auto carol = Online("carol", "carol123");

    alice->Send("PrivFile", {"bob", "alice", "notes.txt", "1.00kB"});
    auto offer = bob->WaitFor("PrivFile");
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->Field(1), "alice");
    EXPECT_EQ(offer->Field(2), "notes.txt");
    EXPECT_EQ(offer->Field(3), "1.00kB");
    EXPECT_EQ(offer->Field(4), alice->UserId());

    // carol has no offer from alice: her answer goes nowhere.
    carol->Send("RPrivFile", {"OK", "alice", "127.0.0.9", "9999"});
    bob->Send("RPrivFile", {"OK", "alice", "127.0.0.1", "5001"});
    auto answer = alice->WaitFor("RPrivFile");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->Field(1), "bob");
    EXPECT_EQ(answer->Field(2), "OK");
    EXPECT_EQ(answer->Field(3), "127.0.0.1");
    EXPECT_EQ(answer->Field(4), "5001");

    alice->Send("PrivFile", {"bob", "alice", "big.iso", "1.00GB"});
    ASSERT_TRUE(bob->WaitFor("PrivFile"));
    bob->Send("RPrivFile", {"NO", "alice"});
    auto refused = alice->WaitFor("RPrivFile");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Field(1), "bob");
    EXPECT_EQ(refused->Field(2), "NO");
    EXPECT_FALSE(Has(UntilMarker(*alice), "RPrivFile"));
}

TEST_F(TarnixdTest, DetailsAndPhotoChangeOnlyForTheirOwnerOrAnAdministrator) {
    auto bob = Online("bob", "bob123");
    bob->Send("GetInfo", {"alice"});
    auto info = bob->WaitFor("RGetInfo");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Field(1), "alice");
    EXPECT_EQ(info->Field(3), "F");
    EXPECT_EQ(info->Field(4), "27");

    // bob may not edit alice.
    bob->Send("SetInfo", {"alice", "alice", "7", "Male", "99", "bob123"});
    EXPECT_FALSE(Has(UntilMarker(*bob), "RSetInfo"));

    // His own details and photo.
    const std::string jpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF\x9A\x9C" + "\xFF\xD9";
    std::string text = BuildCommand("SetInfo", {"bob", "bob", "44", "Male", "32", "newpass1"});
    AppendCommand(text, "SetPhoto", {"bob", EscapeBinaryField(jpeg)});
    bob->SendText(text);
    auto set = bob->WaitFor("RSetInfo");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->Field(1), "bob");
    EXPECT_EQ(set->Field(2), "44");
    EXPECT_EQ(set->Field(3), "M");
    EXPECT_EQ(set->Field(4), "32");
    EXPECT_EQ(set->Field(5), "newpass1");
    EXPECT_EQ(set->Field(6), "bob");
    bob->Send("GetPhoto", {"bob"});
    auto photo = bob->WaitFor("RGetPhoto");
    ASSERT_TRUE(photo);
    EXPECT_EQ(UnescapeBinaryField(photo->Field(2)), jpeg);

    // Something that is not a JPEG is refused; the old photo stays.
    bob->Send("SetPhoto", {"bob", "GIF89a"});
    bob->Send("GetPhoto", {"bob"});
    EXPECT_EQ(UnescapeBinaryField(bob->WaitFor("RGetPhoto").value().Field(2)), jpeg);

    // The new password works from now on.
    Bot again;
    ASSERT_TRUE(again.Connect(server_->ChatPort()));
    EXPECT_TRUE(again.LoginOk("bob", "newpass1"));

    // An administrator edits carol; the details window sends the administrator's own
    // password in the password box, which must not become carol's.
    auto admin = Online("admin", "admin123");
    admin->Send("SetInfo", {"carol", "carol", "33", "Female", "25", "admin123"});
    auto byAdmin = admin->WaitFor("RSetInfo");
    ASSERT_TRUE(byAdmin);
    EXPECT_EQ(byAdmin->Field(2), "33");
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
    auto ping = silent.WaitFor("p");
    ASSERT_TRUE(ping);
    EXPECT_EQ(ping->Field(1), "");
    // Blocking bots answer only while they read, so read both in turn.
    std::vector<Command> heard;
    for (int i = 0; i < 250 && !silent.WaitClosed(10ms); ++i) {
        auto more = alive->Collect(10ms);
        heard.insert(heard.end(), more.begin(), more.end());
    }
    EXPECT_TRUE(silent.WaitClosed(0ms));
    EXPECT_TRUE(Has(heard, "OffLine", "alice") || alive->WaitFor("OffLine", 1, "alice"));
    // carol answered every keep-alive and is still served.
    alive->Send("GetInfo", {"bob"});
    EXPECT_TRUE(alive->WaitFor("RGetInfo"));
    EXPECT_GE(alive->KeepAlivesSeen(), 3);
}

TEST_F(TarnixdTest, GarbageLosesItsSessionWhileOthersCarryOn) {
    auto alice = Online("alice", "alice123");
    auto bob = Online("bob", "bob123");
    std::mt19937 rng(7);
    std::string random(4096, '\0');
    for (char& c : random) c = static_cast<char>(rng());
    const std::string garbage[] = {
        random,
        std::string("\xB1") + "12x4567" + "body",          // header digits not decimal
        std::string("\xB1") + "9999999",                   // over the frame limit
        std::string("\xB1") + "0000000",                   // empty frame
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

    alice->Send("PrivMsg", {"bob", "alice", "still working", "w", ""});
    EXPECT_TRUE(bob->WaitFor("PrivMsg", 2, "still working"));
}

TEST_F(TarnixdTest, BlackListedNicknameAddressOrAdapterIsRefused) {
    const std::filesystem::path dir = server_->Dir();
    EXPECT_EQ(server_->Stop(), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(server_->DbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO blacklist(kind, value) VALUES ('nick', 'CAROL'), "
                           "('mac', 'BA-D0-BA-D0-BA-D0')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    TarnixdProcess::Options options;
    options.dir = dir;
    TarnixdProcess again(options);
    ASSERT_TRUE(again.Start()) << again.Error();

    Bot bot;
    ASSERT_TRUE(bot.Connect(again.ChatPort()));
    EXPECT_EQ(bot.Login("carol", "carol123").value().Field(1), "NO");  // any case
    EXPECT_EQ(bot.Login("bob", "bob123", "BA-D0-BA-D0-BA-D0").value().Field(1), "NO");
    EXPECT_FALSE(bot.Register("Carol", "carol123"));
    EXPECT_EQ(bot.Login("bob", "bob123").value().Field(1), "OK");

    // An address ban covers the whole connection.
    db = nullptr;
    ASSERT_EQ(sqlite3_open(server_->DbPath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "INSERT INTO blacklist(kind, value) VALUES ('ip', '127.0.0.1')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    Bot banned;
    ASSERT_TRUE(banned.Connect(again.ChatPort()));
    EXPECT_EQ(banned.Login("alice", "alice123").value().Field(1), "NO");
}

TEST_F(TarnixdTest, ASessionThatDoesNotReadIsDropped) {
    server_.reset();
    StartServer("[server]\nmax_queue_bytes = 65536\n");
    Bot sleeper;  // logs on, then never reads again
    ASSERT_TRUE(sleeper.Connect(server_->ChatPort()));
    ASSERT_TRUE(sleeper.LoginOk("carol", "carol123"));
    auto bob = Online("bob", "bob123");  // does not list carol
    const std::string big(50000, 'x');
    bool dropped = false;
    for (int i = 0; i < 1000 && !dropped; ++i) {
        bob->Send("PrivMsg", {"carol", "bob", big, "w", ""});
        auto reply = bob->WaitFor([](const Command& c) {
            return c.name == "RPrivMsg" || (c.name == "OffLine" && c.Field(1) == "carol");
        });
        ASSERT_TRUE(reply);
        dropped = reply->name == "OffLine" || reply->Field(2) == "STORED";
    }
    EXPECT_TRUE(dropped);
    // The server goes on serving the others.
    bob->Send("GetInfo", {"alice"});
    EXPECT_TRUE(bob->WaitFor("RGetInfo"));
}

TEST_F(TarnixdTest, StopsCleanlyOnSigterm) {
    auto alice = Online("alice", "alice123");
    EXPECT_EQ(server_->Stop(), 0);
    EXPECT_TRUE(alice->WaitClosed());
}

}  // namespace
}  // namespace tarnix::testbot
