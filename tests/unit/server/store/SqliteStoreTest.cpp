// SPDX-License-Identifier: MIT
// The store through its interface, on a temporary SQLite file.
#include <sqlite3.h>

#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

class SqliteStoreTest : public ::testing::Test {
protected:
    SqliteStoreTest() {
        SetLogLevel(LogLevel::Off);
        auto store = std::make_unique<SqliteStore>(db_.Path());
        EXPECT_TRUE(store->Open()) << store->Error();
        sqlite_ = std::move(store);
    }

    std::int64_t Add(const std::string& nick, const std::string& sex = "", int age = 0,
                     const std::string& country = "") {
        Account a;
        a.nickname = nick;
        a.passwordHash = "x";
        a.sex = sex;
        a.age = age;
        a.country = country;
        return store().CreateAccount(a).value_or(0);
    }

    // Rows in a table, whatever the store shows.
    int Rows(const char* table) {
        sqlite3* db = nullptr;
        sqlite3_open(db_.Path().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT COUNT(*) FROM ") + table).c_str(), -1, &s,
                           nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }

    Store& store() { return *sqlite_; }

    TempDatabase db_;
    std::unique_ptr<SqliteStore> sqlite_;
};

TEST_F(SqliteStoreTest, NicknamesAreUniqueWithoutRegardToCase) {
    const std::int64_t alice = Add("alice");
    ASSERT_GT(alice, 0);
    EXPECT_EQ(Add("ALICE"), 0);
    EXPECT_EQ(store().FindByName("Alice").value().id, alice);
    const std::int64_t bob = Add("bob");
    EXPECT_FALSE(store().UpdateDetails(bob, "Alice", "", "", 0));
    EXPECT_TRUE(store().UpdateDetails(bob, "Bobby", "44", "M", 30));
    EXPECT_EQ(store().FindById(bob).value().nickname, "Bobby");
    EXPECT_FALSE(store().FindByName("bob"));
    EXPECT_FALSE(store().IsBlacklisted("nick", "anyone"));
    store().AddBlacklist("nick", "Mallory");
    EXPECT_TRUE(store().IsBlacklisted("nick", "MALLORY"));
    EXPECT_FALSE(store().IsBlacklisted("mac", "Mallory"));
    EXPECT_FALSE(store().IsBlacklisted("nick", ""));
}

TEST_F(SqliteStoreTest, PhotosKeepEveryByte) {
    const std::int64_t id = Add("alice");
    const std::string photo("\xFF\xD8\x00\x9A\x9C\xFF", 6);
    EXPECT_TRUE(store().SetPhoto(id, photo));
    EXPECT_EQ(store().Photo(id), photo);
    EXPECT_TRUE(store().SetPhoto(id, ""));
    EXPECT_EQ(store().Photo(id), "");
}

TEST_F(SqliteStoreTest, FindMatchesEveryCriterionAndNeverAnUnknownAge) {
    Add("ann", "F", 25, "1");
    Add("Ben", "M", 40, "44");
    Add("cy", "M", 0, "44");  // age unknown
    Add("dee", "F", 31, "44");
    struct Case {
        std::string expression;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {"Name = 'BEN'", {"Ben"}},
        {"Sex = 'M'", {"Ben", "cy"}},
        {"Country = '44' and Age>='30'", {"Ben", "dee"}},
        {"Age <= '30'", {"ann"}},
        {"Sex = 'F' and Age >= '26' and Age<='35'", {"dee"}},
        {"Name = 'nobody'", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (const Account& a : store().Find(ParseFindQuery(c.expression).value(), 10))
            got.push_back(a.nickname);
        EXPECT_EQ(got, c.hits) << c.expression;
    }
    EXPECT_EQ(store().Find({}, 10).size(), 4u);
    EXPECT_EQ(store().Find({}, 2).size(), 2u);
}

TEST_F(SqliteStoreTest, ContactsInTheOrderAdded) {
    const std::int64_t a = Add("alice"), b = Add("bob"), c = Add("carol");
    store().AddContact(a, c);
    store().AddContact(a, b);
    store().AddContact(a, c);  // already there
    store().AddContact(b, c);
    using List = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(store().Contacts(a), (List{{c, "carol"}, {b, "bob"}}));
    EXPECT_EQ(store().ContactHolders(c), (std::vector<std::int64_t>{a, b}));
    EXPECT_TRUE(store().RemoveContact(a, c));
    EXPECT_FALSE(store().RemoveContact(a, c));
    EXPECT_EQ(store().Contacts(a), (List{{b, "bob"}}));
}

TEST_F(SqliteStoreTest, OfflineMessagesInOrderUntilDeleted) {
    const std::int64_t a = Add("alice"), b = Add("bob");
    const std::int64_t first = store().StoreOffline(b, a, "alice", "one", "w1");
    store().StoreOffline(b, a, "alice", "two", "w2");
    auto waiting = store().OfflineFor(b);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0].html, "one");
    EXPECT_EQ(waiting[0].senderId, a);
    EXPECT_EQ(waiting[1].windowName, "w2");
    EXPECT_TRUE(store().OfflineFor(a).empty());
    store().DeleteOffline(first);
    ASSERT_EQ(store().OfflineFor(b).size(), 1u);
    EXPECT_EQ(store().OfflineFor(b)[0].html, "two");
}

TEST_F(SqliteStoreTest, HistoryIsSharedUntilEachSideHidesItsCopy) {
    const std::int64_t a = Add("alice"), b = Add("bob"), c = Add("carol");
    store().QueueHistory(a, "alice", b, "bob", "hi bob");
    store().QueueHistory(b, "bob", a, "alice", "hi alice");
    store().QueueHistory(c, "carol", a, "alice", "hi from carol");
    // Queued rows are read before they are flushed.
    auto lines = store().History(a, b, 10);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].html, "hi bob");
    EXPECT_TRUE(lines[0].outgoing);
    EXPECT_FALSE(lines[1].outgoing);
    EXPECT_EQ(store().History(a, b, 1).at(0).html, "hi alice");  // the last ones

    using List = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(store().HistoryPartners(a), (List{{c, "carol"}, {b, "bob"}}));
    // A partner is listed under the current nickname.
    store().UpdateDetails(c, "Caroline", "", "", 0);
    EXPECT_EQ(store().HistoryPartners(a).front().second, "Caroline");

    store().DeleteHistory(a, b);
    EXPECT_TRUE(store().History(a, b, 10).empty());
    EXPECT_EQ(store().HistoryPartners(a), (List{{c, "Caroline"}}));
    EXPECT_EQ(store().History(b, a, 10).size(), 2u);
    EXPECT_EQ(Rows("history"), 3);
    // Hidden by both sides: gone from the file.
    store().DeleteHistory(b, a);
    EXPECT_EQ(Rows("history"), 1);
}

TEST_F(SqliteStoreTest, PermanentRoomsNeedAKnownGroupAndAFreeName) {
    ASSERT_TRUE(sqlite_->SeedDemo(1));
    const std::int64_t owner = store().FindByName("moderator").value().id;
    const StoredRoom opera{.group = "Music",
                           .name = "Opera",
                           .ownerId = owner,
                           .voiceType = "2",
                           .passwordHash = "hash-of-password",
                           .adminCodeHash = "hash-of-code"};
    ASSERT_TRUE(store().CreatePermanentRoom(opera));
    EXPECT_FALSE(store().CreatePermanentRoom({.group = "Music", .name = "OPERA"}));
    EXPECT_FALSE(store().CreatePermanentRoom({.group = "Musik", .name = "Elsewhere"}));
    EXPECT_EQ(store().RoomGroups(), (std::vector<std::string>{"General", "Music", "Sports"}));
    const std::vector<StoredRoom> rooms = store().PermanentRooms();
    ASSERT_EQ(rooms.size(), 5u);
    EXPECT_EQ(rooms[2].name, "Jazz Club");
    EXPECT_EQ(rooms[2].ownerId, 0);
    const StoredRoom& kept = rooms.back();
    EXPECT_EQ(std::tie(kept.group, kept.name, kept.ownerId, kept.voiceType, kept.passwordHash,
                       kept.adminCodeHash),
              std::tie(opera.group, opera.name, opera.ownerId, opera.voiceType, opera.passwordHash,
                       opera.adminCodeHash));
}

TEST_F(SqliteStoreTest, ReopeningKeepsTheData) {
    Add("alice");
    sqlite_.reset();
    SqliteStore again(db_.Path());
    ASSERT_TRUE(again.Open()) << again.Error();
    EXPECT_TRUE(again.FindByName("alice"));
    EXPECT_FALSE(again.IsEmpty());
}

}  // namespace
}  // namespace tarnix::server::testing
