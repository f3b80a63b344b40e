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
        int firstKept;  // of messages 0..4, each about 1,080 bytes as a history line
    };
    const Case cases[] = {
        {1 << 20, 1 << 20, 0},  // everything fits
        {3500, 1 << 20, 2},     // the reply limit
        {1 << 20, 7000, 2},     // half the session's queue, so the reply cannot end it
        {500, 1 << 20, 5},      // not even the newest line
    };
    User alice = LogOn("alice", "alice123");
    for (int i = 0; i < 5; ++i)
        Send(alice,
             cmd::PrivMsg{"carol", "alice", std::to_string(i) + std::string(999, 'x'), "w", ""});
    Received(alice);
    for (const Case& c : cases) {
        config_.historyMaxReplyBytes = c.replyBytes;
        config_.maxQueueBytes = c.queueBytes;
        Send(alice, cmd::GetHist{"", "carol"});
        const std::vector<Command> got = Received(alice);
        ASSERT_EQ(got.size(), 1u) << c.replyBytes << " " << c.queueBytes;
        cmd::Hist hist;
        ASSERT_TRUE(cmd::Decode(got[0], hist));
        EXPECT_EQ(hist.nickname, "carol");
        EXPECT_EQ(hist.userId, std::to_string(store_.FindByName("carol")->id));
        std::vector<std::string> lines;
        for (std::size_t pos = 0; pos < hist.html.size();) {
            const std::size_t end = std::min(hist.html.find("\r\n", pos), hist.html.size());
            lines.push_back(hist.html.substr(pos, end - pos));
            pos = end + 2;
        }
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(5 - c.firstKept)) << hist.html;
        EXPECT_LE(hist.html.size(), std::min(c.replyBytes, c.queueBytes / 2));
        for (std::size_t k = 0; k < lines.size(); ++k) {
            const std::string text = std::to_string(c.firstKept + static_cast<int>(k));
            EXPECT_EQ(lines[k].rfind("<font size=\"3\" color=\"#000080\"><b>alice (", 0), 0u);
            EXPECT_NE(lines[k].find("</b></font>: " + text + "xxx"), std::string::npos);
            EXPECT_EQ(lines[k].substr(lines[k].size() - 4), "<br>");
        }
        EXPECT_FALSE(alice.conn->closed);
    }
}

}  // namespace
}  // namespace tarnix::server::testing
