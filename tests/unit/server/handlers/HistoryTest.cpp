// SPDX-License-Identifier: MIT
// A conversation's history reply: the newest lines that fit both the reply limit and the
// asking session's write queue, oldest first.
#include "server/handlers/Handlers.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

class HistoryTest : public ChatFixture {};

TEST_F(HistoryTest, ReplyKeepsTheNewestLinesThatFitTheLimitAndTheQueue) {
    struct Case {
        std::size_t replyBytes, queueBytes;
        // Each message is its index digit plus 999 'x'. With a limit of 3500, three lines (about
        // 3240 bytes) fit but four (about 4320) do not, so messages 2..4 are kept. A queue of 7000
        // halves to the same 3500.
        int firstKept;  // of messages 0..4, each about 1,080 bytes as a history line
    };
    const Case cases[] = {
        {1 << 20, 1 << 20, 0},  // everything fits
        {3500, 1 << 20, 2},     // the reply limit
        {1 << 20, 7000, 2},     // half the session's queue, so the reply cannot end it
        {500, 1 << 20, 5},      // not even the newest line
    };
    User alice = LogOn("alice", "alice123");
    // Five private lines from alice to carol form the stored history that every case reads.
    for (int i = 0; i < 5; ++i)
        Send(alice,
             cmd::PrivMsg{"carol", "alice", std::to_string(i) + std::string(999, 'x'), "w", ""});
    Received(alice);
    for (const Case& c : cases) {
        // Only the limits change between cases; the stored history stays the same.
        config_.historyMaxBytes = c.replyBytes;
        config_.maxQueueBytes = c.queueBytes;
        Send(alice, cmd::GetHist{"", "carol"});
        const std::vector<Command> got = Received(alice);
        ASSERT_EQ(got.size(), 1u) << c.replyBytes << " " << c.queueBytes;
        cmd::Hist hist;
        ASSERT_TRUE(cmd::Decode(got[0], hist));
        EXPECT_EQ(hist.nickname, "carol");
        EXPECT_EQ(hist.userId, std::to_string(store_.FindByName("carol")->id));
        std::vector<std::string> lines;
        // The loop splits on CRLF; pos = end + 2 skips the separator. An empty html never enters
        // the loop and yields zero lines, which is what the 500-byte case expects.
        for (std::size_t pos = 0; pos < hist.html.size();) {
            const std::size_t end = std::min(hist.html.find("\r\n", pos), hist.html.size());
            lines.push_back(hist.html.substr(pos, end - pos));
            pos = end + 2;
        }
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(5 - c.firstKept)) << hist.html;
        // For example, 1 << 20 and 7000 give min(1048576, 3500) = 3500.
        EXPECT_LE(hist.html.size(), std::min(c.replyBytes, c.queueBytes / 2));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string text = std::to_string(c.firstKept + static_cast<int>(k));
            // Each kept line starts with alice's header in #000080, carries its message index in
            // order, and ends in <br>.
            EXPECT_EQ(lines[k].rfind("<font size=\"3\" color=\"#000080\"><b>alice (", 0), 0u);
            EXPECT_NE(lines[k].find("</b></font>: " + text + "xxx"), std::string::npos);
            EXPECT_EQ(lines[k].substr(lines[k].size() - 4), "<br>");
        }
        // The connection stays open in every case, so the reply never exceeded what the write
        // queue allowed.
        EXPECT_FALSE(alice.conn->closed);
    }
}

// 1000 lines of about 12 KB make roughly 12 MB, far over the 4 MiB default reply limit. The reply
// must still be trimmed to one frame within FrameHeaderSize + MaxEnvelopeSize.
TEST_F(HistoryTest, AThousandLongLinesStillFitOneFrame) {
    User alice = LogOn("alice", "alice123");
    const std::int64_t a = store_.FindByName("alice")->id, c = store_.FindByName("carol")->id;
    std::vector<HistoryEntry> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back({a, "alice", c, "carol", std::to_string(i) + std::string(12000, 'x'), i});
    store_.WriteBatch(lines, {}, {});
    Send(alice, cmd::GetHist{"", "carol"});
    // alice.read counts frames already consumed, so exactly one new frame must have been written.
    ASSERT_EQ(alice.conn->frames.size(), alice.read + 1);
    EXPECT_LE(alice.conn->frames.back().size(), FrameHeaderSize + MaxEnvelopeSize);
    const std::vector<Command> got = Received(alice);
    ASSERT_EQ(got.size(), 1u);
    cmd::Hist hist;
    ASSERT_TRUE(cmd::Decode(got[0], hist));
    EXPECT_LE(hist.html.size(), config_.historyMaxBytes);
    EXPECT_EQ(config_.historyMaxBytes, 4u << 20);
    // The oldest lines went; the newest is the last.
    EXPECT_EQ(hist.html.find(": 0xxx"), std::string::npos);
    EXPECT_NE(hist.html.rfind(": 999xxx"), std::string::npos);
    EXPECT_EQ(hist.html.substr(hist.html.size() - 4), "<br>");
}

TEST_F(HistoryTest, SearchAnswersWithTheOwnVisibleLinesNewestFirstInOneTransmission) {
    User alice = LogOn("alice", "alice123");
    const std::int64_t a = store_.FindByName("alice")->id, b = store_.FindByName("bob")->id,
                       c = store_.FindByName("carol")->id;
    store_.WriteBatch({{b, "bob", a, "alice", "green tea", 1},
                       {a, "alice", c, "carol", "<b>tea</b> at five", 2},
                       {b, "bob", c, "carol", "tea for carol", 3},
                       {a, "alice", b, "bob", "no tea NEAR me", 4}},
                      {}, {});
    Send(alice, cmd::DelHist{std::to_string(b), "bob"});  // bob's lines hidden from alice now
    store_.WriteBatch({{b, "bob", a, "alice", "more tea?", 5}}, {}, {});
    Received(alice);

    const std::size_t before = alice.conn->frames.size();
    Send(alice, cmd::FindHist{"alice", "tea"});
    EXPECT_EQ(alice.conn->frames.size(), before + 1);
    std::vector<cmd::RFindHist> hits;
    for (const Command& got : Received(alice)) {
        cmd::RFindHist hit;
        ASSERT_TRUE(cmd::Decode(got, hit));
        hits.push_back(hit);
    }
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].userId, std::to_string(b));
    EXPECT_EQ(hits[0].nickname, "bob");
    EXPECT_NE(hits[0].line.find("color=\"#800000\"><b>bob ("), std::string::npos);
    EXPECT_EQ(hits[0].line.substr(hits[0].line.size() - 13), "more tea?<br>");
    EXPECT_EQ(hits[1].userId, std::to_string(c));
    EXPECT_NE(hits[1].line.find("color=\"#000080\"><b>alice ("), std::string::npos);

    // Query syntax is taken as words; nothing, or too much, finds nothing.
    struct Case {
        std::string words;
        std::size_t hits;
    };
    const Case cases[] = {
        {"tea*", 2},           {"-tea", 2},  {"five tea", 1},
        {"NEAR(tea five)", 0}, {"\"tea", 2}, {"", 0},
        {"* - :", 0},          {"carol", 0}, {"tea " + std::string(100, 'x'), 0},
    };
    for (const Case& k : cases) {
        Send(alice, cmd::FindHist{"alice", k.words});
        const std::vector<Command> got = Received(alice);
        ASSERT_FALSE(got.empty()) << k.words;
        cmd::RFindHist first;
        ASSERT_TRUE(cmd::Decode(got[0], first));
        // With no hits, the reply is a single RFindHist whose userId is "NO".
        if (k.hits == 0) {
            EXPECT_EQ(got.size(), 1u) << k.words;
            EXPECT_EQ(first.userId, "NO") << k.words;
        } else {
            EXPECT_EQ(got.size(), k.hits) << k.words;
        }
    }
    // historySearchMaxHits caps the number of RFindHist replies.
    config_.historySearchMaxHits = 1;
    Send(alice, cmd::FindHist{"alice", "tea"});
    EXPECT_EQ(Received(alice).size(), 1u);
    // Another user's nickname in field 1 is not a search.
    Send(alice, cmd::FindHist{"bob", "tea"});
    // Unlike a search with no hits, this gets no reply at all, not even "NO".
    EXPECT_TRUE(Received(alice).empty());
}

}  // namespace
}  // namespace tarnix::server::testing
