// SPDX-License-Identifier: MIT
// Private messages stay the server's until their recipient confirms them: kept across a
// lost session, handed out in batches at logon, refused when too much waits.
#include <limits>

#include "server/handlers/Handlers.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

class MessagesTest : public ChatFixture {
protected:
    std::int64_t Id(const std::string& nick) { return store_.FindByName(nick)->id; }
    std::size_t Waiting(const std::string& nick) {
        return store_
            .OfflineFor(Id(nick), 0, std::numeric_limits<std::int64_t>::max(), 1 << 20,
                        std::numeric_limits<std::size_t>::max())
            .size();
    }
    // The texts of the PrivMsgs among cmds, and the answers (command names) to a sender.
    static std::vector<std::string> Texts(const std::vector<Command>& cmds) {
        std::vector<std::string> out;
        for (const Command& c : cmds)
            if (cmd::PrivMsgToClient m; cmd::Decode(c, m)) out.push_back(m.html);
        return out;
    }
    static std::vector<std::string> Names(const std::vector<Command>& cmds) {
        std::vector<std::string> out;
        for (const Command& c : cmds) out.push_back(c.name);
        return out;
    }
};

TEST_F(MessagesTest, UnconfirmedMessagesComeBackAtTheNextLogonUntilConfirmed) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(alice);
    Send(alice, cmd::PrivMsg{"bob", "alice", "live", "w1", ""});
    EXPECT_EQ(Texts(Received(bob)), (std::vector<std::string>{"live"}));
    // Kept (the batch was written at once here), so the sender hears OK.
    EXPECT_EQ(Names(Received(alice)), (std::vector<std::string>{"RPrivMsg"}));
    EXPECT_EQ(Waiting("bob"), 1u);

    // bob's session ends without a confirmation: the message waits for the next logon,
    // together with one sent while bob was away.
    bob.conn->Close();
    chat_->Detach(bob.client);
    Received(alice);
    Send(alice, cmd::PrivMsg{"bob", "alice", "stored", "w1", ""});
    User again = Connect();
    Send(again, cmd::Login{"bob", "bob123", ""});
    EXPECT_EQ(Texts(Received(again)), (std::vector<std::string>{"live", "stored"}));

    // Confirmations take them out one by one, per sender and window, and reach alice.
    Received(alice);
    Send(again, cmd::RRPrivMsg{"alice", "w1"});
    EXPECT_EQ(Waiting("bob"), 1u);
    Send(again, cmd::RRPrivMsg{"alice", "w1"});
    EXPECT_EQ(Waiting("bob"), 0u);
    EXPECT_EQ(Names(Received(alice)), (std::vector<std::string>{"RRPrivMsg", "RRPrivMsg"}));
    // A third confirmation has nothing to confirm.
    const auto dropped = Dropped();
    Send(again, cmd::RRPrivMsg{"alice", "w1"});
    EXPECT_EQ(Dropped(), dropped + 1);
}

TEST_F(MessagesTest, AReceiptConfirmsTheOldestMessageOfItsOwnSenderAndWindow) {
    User alice = LogOn("alice", "alice123");
    User carol = LogOn("carol", "carol123");
    User bob = LogOn("bob", "bob123");
    Send(alice, cmd::PrivMsg{"bob", "alice", "a1", "w1", ""});
    Send(alice, cmd::PrivMsg{"bob", "alice", "a2", "w2", ""});
    Send(carol, cmd::PrivMsg{"bob", "carol", "c1", "w1", ""});
    EXPECT_EQ(Texts(Received(bob)), (std::vector<std::string>{"a1", "a2", "c1"}));
    Received(alice);
    Received(carol);
    auto receipts = [](const std::vector<Command>& cmds) {
        std::vector<std::string> out;
        for (const Command& c : cmds)
            if (cmd::RRPrivMsg r; cmd::Decode(c, r)) out.push_back(r.peer + "/" + r.window);
        return out;
    };
    // Neither the oldest overall nor another window of the same sender.
    Send(bob, cmd::RRPrivMsg{"carol", "w1"});
    EXPECT_EQ(receipts(Received(carol)), (std::vector<std::string>{"bob/w1"}));
    Send(bob, cmd::RRPrivMsg{"ALICE", "w2"});
    EXPECT_EQ(receipts(Received(alice)), (std::vector<std::string>{"bob/w2"}));
    const auto dropped = Dropped();
    Send(bob, cmd::RRPrivMsg{"alice", "w2"});
    EXPECT_EQ(Dropped(), dropped + 1);

    // Many confirmed behind one that never is: the list does not keep them all.
    for (int i = 0; i < 300; ++i) {
        Send(alice, cmd::PrivMsg{"bob", "alice", "more", "w2", ""});
        Send(bob, cmd::RRPrivMsg{"alice", "w2"});
    }
    EXPECT_EQ(receipts(Received(alice)).size(), 300u);
    EXPECT_LT(bob.client->unconfirmed.size(), 100u);
    EXPECT_EQ(Waiting("bob"), 1u);

    // Only the unconfirmed one comes back at the next logon.
    bob.conn->Close();
    chat_->Detach(bob.client);
    User again = Connect();
    Send(again, cmd::Login{"bob", "bob123", ""});
    EXPECT_EQ(Texts(Received(again)), (std::vector<std::string>{"a1"}));
}

TEST_F(MessagesTest, KeptMessagesGoOutABatchAtATimeAsTheQueueDrains) {
    User alice = LogOn("alice", "alice123");
    // Enough text for several transmissions.
    const std::string big(100000, 'x');
    for (int i = 0; i < 6; ++i) Send(alice, cmd::PrivMsg{"bob", "alice", big, "w", ""});
    ASSERT_EQ(Waiting("bob"), 6u);
    User bob = Connect();
    bob.conn->holdWrites = true;
    Send(bob, cmd::Login{"bob", "bob123", ""});
    // RLogin first, then one batch; the next only once that one was written.
    const std::vector<Command> first = Received(bob);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().name, "RLogin");
    const std::size_t firstBatch = Texts(first).size();
    EXPECT_GE(firstBatch, 1u);
    EXPECT_LT(firstBatch, 6u);
    std::size_t total = firstBatch;
    while (!bob.conn->held.empty()) {
        auto held = std::move(bob.conn->held);
        bob.conn->held.clear();
        for (auto& written : held) written();
        io_.run();
        io_.restart();
        total += Texts(Received(bob)).size();
    }
    EXPECT_EQ(total, 6u);
    EXPECT_EQ(Waiting("bob"), 6u);  // handed out, not yet confirmed
}

TEST_F(MessagesTest, ARecipientWithTooMuchWaitingRefusesFurtherMessages) {
    config_.waitingMaxMessages = 2;
    User alice = LogOn("alice", "alice123");
    auto answers = [&](const std::string& to) {
        Send(alice, cmd::PrivMsg{to, "alice", "m", "w", ""});
        std::vector<std::string> out;
        for (const Command& c : Received(alice)) {
            if (cmd::RPrivMsg r; cmd::Decode(c, r)) out.push_back(r.result);
            if (cmd::TechMsg t; cmd::Decode(c, t)) out.push_back("full");
        }
        return out;
    };
    // Offline: kept until the box is full.
    EXPECT_EQ(answers("carol"), (std::vector<std::string>{"STORED"}));
    EXPECT_EQ(answers("carol"), (std::vector<std::string>{"STORED"}));
    EXPECT_EQ(answers("carol"), (std::vector<std::string>{"full"}));
    EXPECT_EQ(Waiting("carol"), 2u);
    // Online and not confirming: the same limit.
    User bob = LogOn("bob", "bob123");
    Received(alice);
    EXPECT_EQ(answers("bob"), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(answers("bob"), (std::vector<std::string>{"OK"}));
    EXPECT_EQ(answers("bob"), (std::vector<std::string>{"full"}));
    EXPECT_EQ(Texts(Received(bob)).size(), 2u);
}

}  // namespace
}  // namespace tarnix::server::testing
