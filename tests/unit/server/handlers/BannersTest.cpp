// SPDX-License-Identifier: MIT
// Banners: rotation, the addresses a client is given, and counting once per serving in
// batches. The demo data has four banners, banners/banner1.gif to banner4.gif.
#include <sqlite3.h>

#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

class BannersTest : public ChatFixture {
protected:
    // Picture addresses are built on this base, as the absolute addresses in the rotation test
    // show.
    BannersTest() { config_.webBaseUrl = "http://chat.example:8080"; }

    // Requests a banner for the window chat42 in Lobby; yields nothing unless exactly one reply
    // comes and it decodes as a Banner.
    std::optional<cmd::Banner> Ask(User& u, const std::string& key) {
        Send(u, cmd::GetBanner{key, "chat42", "Lobby"});
        const std::vector<Command> got = Received(u);
        cmd::Banner banner;
        if (got.size() != 1 || !cmd::Decode(got[0], banner)) return std::nullopt;
        return banner;
    }

    // Reads the stored counts straight from the database file over a connection of its own; {-1,
    // -1} means no banner with that id.
    std::pair<std::int64_t, std::int64_t> Totals(std::int64_t id) {
        sqlite3* db = nullptr;
        sqlite3_open(db_.Path().c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT impressions, clicks FROM banners WHERE id = ?1", -1, &s,
                           nullptr);
        sqlite3_bind_int64(s, 1, id);
        std::pair<std::int64_t, std::int64_t> out{-1, -1};
        if (sqlite3_step(s) == SQLITE_ROW)
            out = {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
};

// Each answer's key is sent back with the next request, so five requests step through banners 1 to
// 4 and wrap round to banner 1.
TEST_F(BannersTest, RotateInTurnWithAbsoluteAddresses) {
    User alice = LogOn("alice", "alice123");
    std::string key = "0";
    std::vector<std::string> pictures;
    for (int i = 0; i < 5; ++i) {
        auto banner = Ask(alice, key);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->window, "chat42");
        EXPECT_EQ(banner->seconds, "30");
        EXPECT_TRUE(banner->clickUrl.starts_with("http://localhost/"));
        pictures.push_back(banner->pictureUrl);
        key = banner->key;
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"http://chat.example:8080/banners/banner1.gif",
                                                  "http://chat.example:8080/banners/banner2.gif",
                                                  "http://chat.example:8080/banners/banner3.gif",
                                                  "http://chat.example:8080/banners/banner4.gif",
                                                  "http://chat.example:8080/banners/banner1.gif"}));
    // A key out of range or not a number starts again somewhere valid.
    EXPECT_TRUE(Ask(alice, "junk"));
    EXPECT_TRUE(Ask(alice, "99"));
    // A window name is echoed, capped.
    Send(alice, cmd::GetBanner{"0", std::string(500, 'w'), "Lobby"});
    cmd::Banner long_;
    ASSERT_TRUE(cmd::Decode(ReceivedText(alice), long_));
    EXPECT_EQ(long_.window.size(), 64u);
}

TEST_F(BannersTest, OnlyShowablePicturesAndWebLinksGoOut) {
    sqlite3* db = nullptr;
    sqlite3_open(db_.Path().c_str(), &db);
    // After these updates only banner 3 may go out: 1 and 2 have pictures that are not served and
    // 4 is inactive, while 3's javascript link is blanked rather than the banner being skipped.
    sqlite3_exec(db,
                 "UPDATE banners SET picture = 'banners/banner1.png' WHERE id = 1;"
                 "UPDATE banners SET picture = 'file:///etc/x.gif' WHERE id = 2;"
                 "UPDATE banners SET link = 'javascript:alert(1)' WHERE id = 3;"
                 "UPDATE banners SET active = 0 WHERE id = 4;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    User alice = LogOn("alice", "alice123");
    for (const char* key : {"0", "1", "2"}) {
        auto banner = Ask(alice, key);
        ASSERT_TRUE(banner);
        EXPECT_EQ(banner->bannerId, "3");
        EXPECT_EQ(banner->clickUrl, "");
    }
    sqlite3_open(db_.Path().c_str(), &db);
    sqlite3_exec(db, "UPDATE banners SET active = 0", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // No banner: no answer.
    Send(alice, cmd::GetBanner{"0", "chat42", "Lobby"});
    EXPECT_TRUE(Received(alice).empty());
}

TEST_F(BannersTest, CountedOncePerServingAndWrittenInBatches) {
    // With a batch of 3, counts are written on the third event waiting in memory.
    config_.bannerCountBatch = 3;
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(alice);  // bob's arrival
    const std::uint64_t before = Dropped();
    // A show for a banner never served to alice is dropped; her second show and second click are
    // dropped too, three in all.
    Send(alice, cmd::ShowBanner{"1"});  // never served to her
    EXPECT_EQ(Dropped(), before + 1);
    ASSERT_TRUE(Ask(alice, "0"));
    ASSERT_TRUE(Ask(bob, "0"));
    Send(alice, cmd::ShowBanner{"1"});
    Send(alice, cmd::ShowBanner{"1"});  // again: not counted
    Send(alice, cmd::ClickBanner{"1"});
    Send(alice, cmd::ClickBanner{"1"});
    EXPECT_EQ(Dropped(), before + 3);
    EXPECT_EQ(Totals(1), std::make_pair(std::int64_t{0}, std::int64_t{0}));  // waiting
    // Waiting events are alice's show and click; bob's show is the third, so 2 impressions and 1
    // click are written.
    Send(bob, cmd::ShowBanner{"1"});  // the third event: the batch is written
    EXPECT_EQ(Totals(1), std::make_pair(std::int64_t{2}, std::int64_t{1}));
    // A new serving counts again; what waits is written when the server stops.
    ASSERT_TRUE(Ask(alice, "0"));
    Send(alice, cmd::ShowBanner{"1"});
    // After a new serving alice's show counts again, and FlushAndWait writes it, giving 3
    // impressions.
    chat_->FlushAndWait();
    EXPECT_EQ(Totals(1), std::make_pair(std::int64_t{3}, std::int64_t{1}));
}

}  // namespace
}  // namespace tarnix::server::testing
