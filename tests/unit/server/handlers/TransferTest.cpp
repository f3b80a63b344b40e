// SPDX-License-Identifier: MIT
// File offers through tarnixd: open offers are kept per offering user and file name, so
// each of several offers between the same two users is answered on its own, and only an
// open offer can be answered.
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

using TransferTest = ChatFixture;

cmd::RPrivFileToClient AnswerAt(const std::vector<Command>& received) {
    cmd::RPrivFileToClient answer;
    EXPECT_EQ(received.size(), 1u);
    if (!received.empty()) {
        EXPECT_TRUE(cmd::Decode(received[0], answer));
    }
    return answer;
}

TEST_F(TransferTest, EachOfTwoOffersToOnePeerGetsItsOwnAnswerNamingItsFile) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(alice);
    Send(alice, cmd::PrivFile{"bob", "alice", "a.txt", "1B"});
    Send(alice, cmd::PrivFile{"bob", "alice", "b.txt", "2B"});
    ASSERT_EQ(Received(bob).size(), 2u);

    // The second offer is answered first; then the first one is refused.
    Send(bob, cmd::RPrivFile{"OK", "alice", "10.0.0.2", "5001", "b.txt"});
    cmd::RPrivFileToClient answer = AnswerAt(Received(alice));
    EXPECT_EQ(answer.peer, "bob");
    EXPECT_EQ(answer.result, "OK");
    EXPECT_EQ(answer.port, "5001");
    EXPECT_EQ(answer.fileName, "b.txt");

    Send(bob, cmd::RPrivFile{"NO", "Alice", "10.0.0.2", "5002", "a.txt"});
    answer = AnswerAt(Received(alice));
    EXPECT_EQ(answer.result, "NO");
    EXPECT_EQ(answer.address, "");
    EXPECT_EQ(answer.port, "");
    EXPECT_EQ(answer.fileName, "a.txt");

    // Both are answered now: a third answer points at no offer and is dropped.
    const std::uint64_t before = Dropped();
    Send(bob, cmd::RPrivFile{"OK", "alice", "10.0.0.2", "5003", "a.txt"});
    EXPECT_TRUE(Received(alice).empty());
    EXPECT_EQ(Dropped(), before + 1);
}

TEST_F(TransferTest, AnAnswerNamingAnotherFileIsDroppedAndTheOfferStaysOpen) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(alice);
    Send(alice, cmd::PrivFile{"bob", "alice", "a.txt", "1B"});
    Received(bob);

    const std::uint64_t before = Dropped();
    Send(bob, cmd::RPrivFile{"OK", "alice", "10.0.0.2", "5001", "secret.txt"});
    EXPECT_TRUE(Received(alice).empty());
    EXPECT_EQ(Dropped(), before + 1);

    Send(bob, cmd::RPrivFile{"OK", "alice", "10.0.0.2", "5001", "a.txt"});
    EXPECT_EQ(AnswerAt(Received(alice)).fileName, "a.txt");
}

// A client that sends no file name answers one open offer of that user; the offering
// client is told which.
TEST_F(TransferTest, AnAnswerWithoutAFileNameTakesAnOpenOfferOfThatUser) {
    User alice = LogOn("alice", "alice123");
    User carol = LogOn("carol", "carol123");
    User bob = LogOn("bob", "bob123");
    Received(alice);
    Received(carol);
    Send(carol, cmd::PrivFile{"bob", "carol", "c.txt", "1B"});
    Send(alice, cmd::PrivFile{"bob", "alice", "a.txt", "1B"});
    Received(bob);

    Send(bob, cmd::RPrivFile{.result = "NO", .peer = "alice"});
    EXPECT_EQ(AnswerAt(Received(alice)).fileName, "a.txt");
    EXPECT_TRUE(Received(carol).empty());
    // carol's offer is still open.
    Send(bob, cmd::RPrivFile{.result = "NO", .peer = "carol"});
    EXPECT_EQ(AnswerAt(Received(carol)).fileName, "c.txt");
}

TEST_F(TransferTest, OffersBeyondTheOpenLimitAreRefusedAtOnce) {
    User alice = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(alice);
    for (int i = 0; i < 100; ++i)
        Send(alice, cmd::PrivFile{"bob", "alice", "f" + std::to_string(i), "1B"});
    EXPECT_TRUE(Received(alice).empty());
    EXPECT_EQ(Received(bob).size(), 100u);

    Send(alice, cmd::PrivFile{"bob", "alice", "one-more", "1B"});
    const cmd::RPrivFileToClient refused = AnswerAt(Received(alice));
    EXPECT_EQ(refused.result, "NO");
    EXPECT_EQ(refused.fileName, "one-more");
    EXPECT_TRUE(Received(bob).empty());

    // An answer makes room again.
    Send(bob, cmd::RPrivFile{"NO", "alice", "", "", "f0"});
    Received(alice);
    Send(alice, cmd::PrivFile{"bob", "alice", "one-more", "1B"});
    EXPECT_EQ(Received(bob).size(), 1u);
}

}  // namespace
}  // namespace tarnix::server::testing
