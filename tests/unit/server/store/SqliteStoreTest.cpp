// SPDX-License-Identifier: MIT
// The store through its interface, on a temporary SQLite file.
#include <sqlite3.h>

#include "history/HistoryText.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

// Every test gets its own temporary database file and a store opened on it in the constructor,
// with logging turned off.
class SqliteStoreTest : public ::testing::Test {
protected:
    SqliteStoreTest() {
        SetLogLevel(LogLevel::Off);
        // An open failure is reported together with the store's error text, but the test still
        // goes on with that store.
        auto store = std::make_unique<SqliteStore>(db_.Path());
        EXPECT_TRUE(store->Open()) << store->Error();
        sqlite_ = std::move(store);
    }

    // Every account gets the same placeholder hash. The result is 0 when CreateAccount yields
    // nothing, which is how a duplicate nickname shows up below.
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

    // The number a query on the file beside the store gives (-1 when none).
    int Number(const std::string& select) {
        // Opens a second connection on the same file, so the count reflects what is stored and
        // bypasses the Store interface. The result is the first column of the first row, or -1
        // when there is no row.
        sqlite3* db = nullptr;
        sqlite3_open(db_.Path().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, select.c_str(), -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    }
    // Rows in a table, whatever the store shows.
    int Rows(const char* table) { return Number(std::string("SELECT COUNT(*) FROM ") + table); }
    // This is the schema version the downgrade tests step back from, forcing Open to run later
    // steps again.
    int SchemaVersion() { return Number("SELECT user_version FROM pragma_user_version"); }

    // Runs SQL on the file beside the store; SQLite's result code.
    int Exec(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(db_.Path().c_str(), &db);
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return rc;
    }

    // Tests work through the Store interface. sqlite_ is used directly only for SQLite-specific
    // calls such as SetBusyTimeout and SeedDemo.
    Store& store() { return *sqlite_; }

    // Declared before sqlite_, so the temporary file is created first and outlives the store,
    // since members are destroyed in reverse order.
    TempDatabase db_;
    std::unique_ptr<SqliteStore> sqlite_;
};

TEST_F(SqliteStoreTest, NicknamesAreUniqueWithoutRegardToCase) {
    const std::int64_t alice = Add("alice");
    ASSERT_GT(alice, 0);
    // A nickname that differs only in case is refused.
    EXPECT_EQ(Add("ALICE"), 0);
    EXPECT_EQ(store().FindByName("Alice").value().id, alice);
    const std::int64_t bob = Add("bob");
    // A rename onto another account's nickname, in any case, fails too.
    EXPECT_FALSE(store().UpdateDetails(bob, "Alice", "", "", 0));
    EXPECT_TRUE(store().UpdateDetails(bob, "Bobby", "44", "M", 30));
    EXPECT_EQ(store().FindById(bob).value().nickname, "Bobby");
    EXPECT_FALSE(store().FindByName("bob"));
    // The arguments are nickname, address, adapter and the day being checked.
    EXPECT_FALSE(store().IsBanned("anyone", "", "", "20300101"));
    EXPECT_TRUE(store().AddBan({"Mallory", "", "", ""}));
    // Bans are keyed by nickname without regard to case, so a second ban on the same name fails
    // even with an address.
    EXPECT_FALSE(store().AddBan({"MALLORY", "10.0.0.1", "", ""}));  // one row per nickname
    EXPECT_TRUE(store().IsBanned("MALLORY", "", "", "20300101"));
    // A nickname ban matches only the nickname field, not an address or adapter that happens to
    // carry the same text.
    EXPECT_FALSE(store().IsBanned("bob", "Mallory", "Mallory", "20300101"));
    EXPECT_FALSE(store().IsBanned("", "", "", "20300101"));
}

TEST_F(SqliteStoreTest, PhotosKeepEveryByte) {
    const std::int64_t id = Add("alice");
    // Built with an explicit length so the embedded zero byte stays part of the value.
    const std::string photo("\xFF\xD8\x00\x9A\x9C\xFF", 6);
    EXPECT_TRUE(store().SetPhoto(id, photo));
    EXPECT_EQ(store().Photo(id), photo);
    // An empty photo clears the stored one, and it reads back as empty.
    EXPECT_TRUE(store().SetPhoto(id, ""));
    EXPECT_EQ(store().Photo(id), "");
}

TEST_F(SqliteStoreTest, FindMatchesEveryCriterionAndNeverAnUnknownAge) {
    Add("ann", "F", 25, "1");
    Add("Ben", "M", 40, "44");
    // An age of 0 means unknown. The cases below show that such an account never matches an age
    // bound, even Age <= 30.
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
    // An empty query matches every account, unknown ages included, and the second argument caps
    // the count.
    EXPECT_EQ(store().Find({}, 10).size(), 4u);
    EXPECT_EQ(store().Find({}, 2).size(), 2u);
}

TEST_F(SqliteStoreTest, ContactsInTheOrderAdded) {
    const std::int64_t a = Add("alice"), b = Add("bob"), c = Add("carol");
    store().AddContact(a, c);
    store().AddContact(a, b);
    // Adding an existing contact changes nothing and keeps its original place in the order.
    store().AddContact(a, c);  // already there
    store().AddContact(b, c);
    using List = std::vector<std::pair<std::int64_t, std::string>>;
    // Bob's own contact with carol does not appear in alice's list.
    EXPECT_EQ(store().Contacts(a), (List{{c, "carol"}, {b, "bob"}}));
    EXPECT_TRUE(store().RemoveContact(a, c));
    // A second removal finds nothing to remove.
    EXPECT_FALSE(store().RemoveContact(a, c));
    EXPECT_EQ(store().Contacts(a), (List{{b, "bob"}}));
}

TEST_F(SqliteStoreTest, WaitingMessagesInOrderCappedPagedAndConfirmed) {
    const std::int64_t a = Add("alice"), b = Add("bob");
    auto keep = [&](const std::string& html, int maxCount = 100, std::int64_t maxBytes = 100) {
        // The fields are recipient bob, sender alice, her name, the text and the window. The
        // limits apply to what is already waiting for bob.
        return store().StoreOffline({b, a, "alice", html, "w"}, maxCount, maxBytes);
    };
    const std::int64_t first = keep("one");
    ASSERT_GT(first, 0);
    const std::int64_t second = keep("two");
    EXPECT_EQ(keep("three", 2), 0);            // two are waiting already
    // "one" plus "two" is 6 bytes, and 6 + 95 = 101 goes over the 100 allowed. With 94 the total
    // is exactly 100, which is accepted, so the bound is inclusive.
    EXPECT_EQ(keep(std::string(95, 'x')), 0);  // 6 + 95 bytes > 100
    EXPECT_GT(keep(std::string(94, 'x')), 0);  // exactly 100
    const std::int64_t last = store().LastOfflineId(b);
    EXPECT_EQ(store().LastOfflineId(a), 0);

    // The arguments are recipient, the id to start after, the last id to include, a count cap and
    // a byte cap.
    const auto all = store().OfflineFor(b, 0, last, 100, 1000);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].html, "one");
    EXPECT_EQ(all[0].senderId, a);
    EXPECT_EQ(all[0].windowName, "w");
    // Pages: by count, by bytes (never empty), after a row, up to a row.
    EXPECT_EQ(store().OfflineFor(b, 0, last, 1, 1000).size(), 1u);
    // A byte cap smaller than the first message still returns that message.
    EXPECT_EQ(store().OfflineFor(b, 0, last, 100, 1).size(), 1u);
    EXPECT_EQ(store().OfflineFor(b, first, last, 100, 1000).at(0).html, "two");
    EXPECT_EQ(store().OfflineFor(b, 0, second, 100, 1000).size(), 2u);

    // A batch keeps new ones (their IDs in order) and forgets confirmed ones.
    const auto ids = store().WriteBatch({}, {{b, a, "alice", "four", "w"}}, {first, second});
    ASSERT_EQ(ids.size(), 1u);
    const auto now = store().OfflineFor(b, 0, ids[0], 100, 1000);
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[1].id, ids[0]);
    EXPECT_EQ(now[1].html, "four");
}

TEST_F(SqliteStoreTest, ALockedDatabaseRefusesWritesWithoutChangingAnything) {
    const std::int64_t a = Add("alice"), b = Add("bob");
    // A 10 ms busy timeout makes the blocked writes give up quickly instead of waiting.
    sqlite_->SetBusyTimeout(10);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.Path().c_str(), &other), SQLITE_OK);
    // The second connection holds an exclusive transaction, so every write from the store is
    // blocked.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(store().WriteBatch({{a, "alice", b, "bob", "hi", 1}}, {}, {}), StoreUnavailable);
    EXPECT_THROW(store().StoreOffline({b, a, "alice", "x", "w"}, 10, 100), StoreUnavailable);
    // Reads go on beside the lock (WAL).
    EXPECT_TRUE(store().FindByName("alice"));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // After the lock ends the same batch succeeds. The row counts show that neither failed write
    // left a history line or a waiting message.
    EXPECT_EQ(store().WriteBatch({{a, "alice", b, "bob", "hi", 1}}, {}, {}).size(), 0u);
    EXPECT_EQ(Rows("history"), 1);
    EXPECT_EQ(Rows("offline_messages"), 0);
}

TEST_F(SqliteStoreTest, ALockedOrReadOnlyFileIsAnOpenError) {
    // The fixture's store is closed first so that only the connections made here touch the file.
    sqlite_.reset();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db_.Path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    {
        SqliteStore locked(db_.Path());
        locked.SetBusyTimeout(10);
        EXPECT_FALSE(locked.Open());
        EXPECT_FALSE(locked.Error().empty());
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Root ignores file permissions, so the read-only half would not fail for it.
    if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
    std::filesystem::permissions(db_.Path(), std::filesystem::perms::owner_read);
    SqliteStore readOnly(db_.Path());
    EXPECT_FALSE(readOnly.Open());
    EXPECT_NE(readOnly.Error().find("read-only"), std::string::npos) << readOnly.Error();
    // Owner write access is given back because the expectations above do not stop the test.
    std::filesystem::permissions(
        db_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(SqliteStoreTest, HistoryIsSharedUntilEachSideHidesItsCopy) {
    const std::int64_t a = Add("alice"), b = Add("bob"), c = Add("carol");
    // Each line holds sender id and name, recipient id and name, the text and a final number.
    store().WriteBatch({{a, "alice", b, "bob", "hi bob", 1},
                        {b, "bob", a, "alice", "hi alice", 2},
                        {c, "carol", a, "alice", "hi from carol", 3}},
                       {}, {});
    // History covers both directions between owner and partner, oldest first, and outgoing is seen
    // from the owner's side.
    auto lines = store().History(a, b, 10);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].html, "hi bob");
    EXPECT_TRUE(lines[0].outgoing);
    EXPECT_FALSE(lines[1].outgoing);
    // A limit keeps the newest lines.
    EXPECT_EQ(store().History(a, b, 1).at(0).html, "hi alice");  // the last ones

    using List = std::vector<std::pair<std::int64_t, std::string>>;
    // Partners come newest first: carol's line was written last.
    EXPECT_EQ(store().HistoryPartners(a), (List{{c, "carol"}, {b, "bob"}}));
    // A partner is listed under the current nickname.
    store().UpdateDetails(c, "Caroline", "", "", 0);
    EXPECT_EQ(store().HistoryPartners(a).front().second, "Caroline");

    // Hiding affects only alice's view. Bob still sees both lines, and all three rows stay in the
    // file.
    store().DeleteHistory(a, b);
    EXPECT_TRUE(store().History(a, b, 10).empty());
    EXPECT_EQ(store().HistoryPartners(a), (List{{c, "Caroline"}}));
    EXPECT_EQ(store().History(b, a, 10).size(), 2u);
    EXPECT_EQ(Rows("history"), 3);
    // Hidden by both sides: gone from the file.
    store().DeleteHistory(b, a);
    EXPECT_EQ(Rows("history"), 1);
    // A new line brings the partner back with that line only; the name is the one it
    // carried when the account has gone.
    store().WriteBatch({{b, "bob", a, "alice", "again", 4}}, {}, {});
    EXPECT_EQ(store().HistoryPartners(a), (List{{b, "bob"}, {c, "Caroline"}}));
    ASSERT_EQ(store().History(a, b, 10).size(), 1u);
    // With bob's account gone, alice's list still names him, using the name the line carried.
    EXPECT_TRUE(store().DeleteAccount(b));
    EXPECT_EQ(store().HistoryPartners(a).front(), (std::pair<std::int64_t, std::string>{b, "bob"}));
    store().DeleteHistory(a, b);
    EXPECT_EQ(store().HistoryPartners(a), (List{{c, "Caroline"}}));
}

// A database of the version before the partners table: its pairs come over from the lines
// each side still sees.
TEST_F(SqliteStoreTest, ThePartnersStepListsWhatTheLinesSay) {
    const std::int64_t a = Add("alice"), b = Add("bob"), c = Add("carol");
    store().WriteBatch({{a, "alice", b, "bob", "one", 1},
                        {c, "carol", a, "alice", "two", 2},
                        {b, "bob", c, "carol", "three", 3}},
                       {}, {});
    // Carol hides her line with bob, but bob still sees it, so the migration must keep carol among
    // bob's partners.
    store().DeleteHistory(c, b);
    sqlite_.reset();
    // Rolls the file back one version: no partners table, the older index back, and a lower
    // user_version so Open runs the partners step.
    ASSERT_EQ(Exec("DROP TABLE history_partners;"
                   "CREATE INDEX history_by_recipient ON history(recipient_id, sender_id, id);"
                   "PRAGMA user_version = " +
                   std::to_string(SchemaVersion() - 1)),
              SQLITE_OK);
    sqlite_ = std::make_unique<SqliteStore>(db_.Path());
    ASSERT_TRUE(sqlite_->Open()) << sqlite_->Error();
    using List = std::vector<std::pair<std::int64_t, std::string>>;
    EXPECT_EQ(store().HistoryPartners(a), (List{{c, "carol"}, {b, "bob"}}));
    EXPECT_EQ(store().HistoryPartners(b), (List{{c, "carol"}, {a, "alice"}}));
    EXPECT_EQ(store().HistoryPartners(c), (List{{a, "alice"}}));
    // The step also removes the older index.
    EXPECT_EQ(Rows("sqlite_master WHERE name = 'history_by_recipient'"), 0);
}

TEST_F(SqliteStoreTest, HistorySearchFindsWordsOfLinesTheOwnerStillSees) {
    const std::int64_t a = Add("alice"), b = Add("bob"), c = Add("carol"), d = Add("dave");
    store().WriteBatch({{b, "bob", a, "alice", "Green <b>tea</b>&amp;cake", 1},
                        {a, "alice", c, "carol", "tea<br>at five", 2},
                        {b, "bob", c, "carol", "tea for carol", 3},
                        {a, "alice", d, "dave", "tea with dave", 4},
                        {a, "alice", b, "bob", "a teapot, <i>no</i> coffee", 5},
                        // 8-bit text (cp1251): its bytes are letters to the index.
                        {a, "alice", d, "dave", "<b>\xEF\xF0\xE8\xE2\xE5\xF2</b>!", 6}},
                       {}, {});
    store().DeleteHistory(a, d);  // hidden from alice; dave keeps his copy
    // Matching ignores case and whole words. "teapot" does not match, bob's line with carol is not
    // alice's, and her lines with dave are hidden, which leaves two hits.
    const std::vector<HistoryHit> hits = store().SearchHistory(a, HistoryMatchQuery("TEA"), 10);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].partner, c);  // newest first
    EXPECT_EQ(hits[0].partnerName, "carol");
    EXPECT_TRUE(hits[0].line.outgoing);
    EXPECT_EQ(hits[0].line.html, "tea<br>at five");
    EXPECT_EQ(hits[1].partner, b);
    EXPECT_EQ(hits[1].line.senderName, "bob");
    EXPECT_FALSE(hits[1].line.outgoing);
    // Markup is not text: "cake" stands apart, "five" too, the tag names are not words.
    EXPECT_EQ(store().SearchHistory(a, HistoryMatchQuery("cake five"), 10).size(), 0u);
    EXPECT_EQ(store().SearchHistory(a, HistoryMatchQuery("cake"), 10).size(), 1u);
    EXPECT_EQ(store().SearchHistory(a, HistoryMatchQuery("b"), 10).size(), 0u);
    // Dave's copy is still searchable, including the 8-bit word.
    EXPECT_EQ(store().SearchHistory(d, HistoryMatchQuery("tea"), 10).size(), 1u);
    EXPECT_EQ(store().SearchHistory(d, HistoryMatchQuery("\xEF\xF0\xE8\xE2\xE5\xF2"), 10).size(),
              1u);
    EXPECT_EQ(store().SearchHistory(a, HistoryMatchQuery("tea"), 1).at(0).partner, c);

    // Words of lines both sides hid go with them, and the index stays whole.
    store().DeleteHistory(d, a);
    EXPECT_EQ(Rows("history_text WHERE history_text MATCH 'tea'"), 3);
    EXPECT_EQ(Rows("history_text WHERE history_text MATCH 'dave'"), 0);
    EXPECT_EQ(Rows("history_text WHERE history_text MATCH '\xEF\xF0\xE8\xE2\xE5\xF2'"), 0);
    EXPECT_EQ(Rows("history_text WHERE history_text MATCH 'teapot'"), 1);
    EXPECT_EQ(Exec("INSERT INTO history_text(history_text) VALUES('integrity-check')"), SQLITE_OK);
}

TEST_F(SqliteStoreTest, HistoryWrittenBeforeTheSearchIndexIsIndexedByTheSchemaSteps) {
    const std::int64_t a = Add("alice"), b = Add("bob");
    store().WriteBatch({{a, "alice", b, "bob", "an <b>old</b> line", 1}}, {}, {});
    sqlite_.reset();
    // The file as the version before the index left it (the index has had two steps, and
    // the partners table one after them; that step may run again).
    ASSERT_EQ(Exec("DROP TABLE history_text; PRAGMA user_version = " +
                   std::to_string(SchemaVersion() - 3)),
              SQLITE_OK);

    auto reopened = std::make_unique<SqliteStore>(db_.Path());
    ASSERT_TRUE(reopened->Open()) << reopened->Error();
    sqlite_ = std::move(reopened);
    const std::vector<HistoryHit> hits = store().SearchHistory(b, HistoryMatchQuery("old"), 10);
    ASSERT_EQ(hits.size(), 1u);
    // The hit returns the stored text with its markup untouched.
    EXPECT_EQ(hits[0].line.html, "an <b>old</b> line");
}

TEST_F(SqliteStoreTest, PermanentRoomsNeedAKnownGroupAndAFreeName) {
    // The demo data supplies the moderator account and the room groups and rooms the counts below
    // expect.
    ASSERT_TRUE(sqlite_->SeedDemo(1));
    const std::int64_t owner = store().FindByName("moderator").value().id;
    const StoredRoom opera{.group = "Music",
                           .name = "Opera",
                           .ownerId = owner,
                           .voiceType = "2",
                           .passwordHash = "hash-of-password",
                           .adminCodeHash = "hash-of-code"};
    ASSERT_TRUE(store().CreatePermanentRoom(opera));
    // A name that differs only in case from one in the same group is refused, and so is an unknown
    // group.
    EXPECT_FALSE(store().CreatePermanentRoom({.group = "Music", .name = "OPERA"}));
    EXPECT_FALSE(store().CreatePermanentRoom({.group = "Musik", .name = "Elsewhere"}));
    EXPECT_EQ(store().RoomGroups(), (std::vector<std::string>{"General", "Music", "Sports"}));
    const std::vector<StoredRoom> rooms = store().PermanentRooms();
    ASSERT_EQ(rooms.size(), 5u);
    EXPECT_EQ(rooms[2].name, "Jazz Club");
    // The seeded room comes with no owner, which reads back as 0.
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
    // Reopening finds the existing data instead of starting an empty store.
    EXPECT_FALSE(again.IsEmpty());
}

}  // namespace
}  // namespace tarnix::server::testing

namespace tarnix::server::testing {
namespace {

// A database of the version before the administration step: its black-list rows (nickname,
// address, adapter) come over, and the new columns start empty.
TEST_F(SqliteStoreTest, TheAdministrationStepCarriesTheOldBlackListOver) {
    const std::int64_t alice = Add("alice");
    sqlite_.reset();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.Path().c_str(), &db), SQLITE_OK);
    // Removes what the later steps add and marks the file as version 3, so the reopened store
    // carries the old black-list rows over.
    const char* downgrade = R"sql(
DROP TABLE bans;
DROP TABLE history_text;
CREATE TABLE blacklist(kind TEXT NOT NULL, value TEXT NOT NULL COLLATE NOCASE,
                       PRIMARY KEY(kind, value));
INSERT INTO blacklist VALUES ('nick', 'Mallory'), ('ip', '10.0.0.9'), ('mac', 'BA-D0-00-00-00-01');
ALTER TABLE users DROP COLUMN type_expires;
ALTER TABLE users DROP COLUMN last_ip;
ALTER TABLE users DROP COLUMN last_mac;
ALTER TABLE rooms DROP COLUMN codec;
PRAGMA user_version = 3;
)sql";
    ASSERT_EQ(sqlite3_exec(db, downgrade, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    sqlite_ = std::make_unique<SqliteStore>(db_.Path());
    ASSERT_TRUE(sqlite_->Open()) << sqlite_->Error();
    std::string rows;
    for (const Ban& b : store().Bans())
        rows += b.nickname + "|" + b.ip + "|" + b.mac + "|" + b.expires + "\n";
    // Address and adapter rows get a nickname made of a tag and their value, with the value also
    // in its own field. No carried-over ban has an end day.
    EXPECT_EQ(rows,
              "<ip>10.0.0.9|10.0.0.9||\n<mac>BA-D0-00-00-00-01||BA-D0-00-00-00-01|\n"
              "Mallory|||\n");
    EXPECT_TRUE(store().IsBanned("mallory", "", "", "20300101"));
    EXPECT_TRUE(store().IsBanned("anyone", "10.0.0.9", "", "20300101"));
    // The adapter match ignores case, just as the nickname match does.
    EXPECT_TRUE(store().IsBanned("anyone", "", "ba-d0-00-00-00-01", "20300101"));
    const Account a = store().FindById(alice).value();
    EXPECT_EQ(a.typeExpires + a.lastIp + a.lastMac, "");

    // Bans end after their day; the new columns are kept.
    EXPECT_TRUE(store().AddBan({"trudy", "", "", "20100815"}));
    // A ban still holds on its end day and is gone the day after.
    EXPECT_TRUE(store().IsBanned("trudy", "", "", "20100815"));
    EXPECT_FALSE(store().IsBanned("trudy", "", "", "20100816"));
    EXPECT_TRUE(store().SetUserType(alice, 2, "29991231"));
    EXPECT_TRUE(store().SetLastLogon(alice, "10.1.1.1", "AA"));
    const Account b = store().FindById(alice).value();
    // Type 2, then the end day, address and adapter, all joined into one string.
    EXPECT_EQ(std::to_string(b.type) + b.typeExpires + b.lastIp + b.lastMac, "22999123110.1.1.1AA");
    EXPECT_TRUE(store().SetUserType(alice, 2, "20100815"));
    // A type whose end day has already passed reads back as 0.
    EXPECT_EQ(store().FindById(alice).value().type, 0);  // past its end
}

}  // namespace
}  // namespace tarnix::server::testing
