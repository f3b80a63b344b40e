// SPDX-License-Identifier: MIT
#include "server/Nicknames.h"
#include "server/PasswordHash.h"
#include "server/handlers/Handlers.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

using LogonTest = ChatFixture;

// Lengths 3 and 26 pass while 2 and 27 fail. Control bytes, several high bytes, leading or
// trailing spaces, and the markup characters < > & " are rejected.
TEST(NicknameTest, NewNicknamesAreCheckedByteByByte) {
    for (const std::string& good :
         {std::string("abc"), std::string("O'Brien the 2nd"), std::string(26, 'x'),
          std::string("J\xF6rg"), std::string("a-b_c.d")})
        EXPECT_TRUE(ValidNewNickname(good)) << good;
    for (const std::string& bad :
         {std::string("ab"), std::string(27, 'x'), std::string("a\tb"), std::string("ab\x7F"),
          std::string("ab\x9A"), std::string("ab\x9C"), std::string("ab\xAE"),
          std::string("ab\xA9"), std::string("alice "), std::string(" alice"),
          std::string("alice\xA0"), std::string("ab\x80"), std::string("ab\x85"),
          std::string("ab\x9F"), std::string("<img src=x onerror=a()>"),
          std::string("<script>x</script>"), std::string("tom&jerry"), std::string("say\"hi\"")})
        EXPECT_FALSE(ValidNewNickname(bad)) << bad;
}

// Folding maps case and accented forms onto one key, while different letters stay distinct.
TEST(NicknameTest, FoldingIgnoresCaseAndAccents) {
    EXPECT_EQ(FoldNickname("al\xEF"
                           "ce"),
              "alice");
    EXPECT_EQ(FoldNickname("AL\xCF"
                           "CE"),
              "alice");
    EXPECT_EQ(FoldNickname("\xC6sir Stra\xDF"
                           "e"),
              "aesir strasse");
    EXPECT_EQ(FoldNickname("O'Brien"), "o'brien");
    EXPECT_NE(FoldNickname("alice"), FoldNickname("alicf"));
}

TEST_F(LogonTest, RegistrationRefusesLookAlikesButOldAccountsStillLogOn) {
    User user = Connect();
    // Each look-alike nickname gets exactly one RNewUser reply, with result NO.
    for (const char* lookAlike : {"al\xEF"
                                  "ce",
                                  "ALICE",
                                  "B\xD6"
                                  "B"}) {
        Send(user, cmd::NewUser{.nickname = lookAlike, .password = "secret1"});
        const auto replies = Received(user);
        ASSERT_EQ(replies.size(), 1u);
        cmd::RNewUser answer;
        ASSERT_TRUE(cmd::Decode(replies[0], answer));
        EXPECT_EQ(answer.result, "NO") << lookAlike;
    }
    Send(user, cmd::NewUser{.nickname = "zo\xEB", .password = "secret1"});
    cmd::RNewUser made;
    ASSERT_TRUE(cmd::Decode(Received(user).at(0), made));
    EXPECT_EQ(made.result, "OK");
    // The new name now blocks its own look-alikes.
    Send(user, cmd::NewUser{.nickname = "ZOE", .password = "secret1"});
    // Once created, the accented name blocks ZOE too, so new names are compared in folded form
    // against accounts made by registration as well.
    cmd::RNewUser again;
    ASSERT_TRUE(cmd::Decode(Received(user).at(0), again));
    EXPECT_EQ(again.result, "NO");

    // An account made under the older rule keeps logging on.
    Account old;
    // The account is written straight to the store with a trailing space, which ValidNewNickname
    // rejects. Logging on still works, so Login does not reapply the rules for new nicknames.
    old.nickname = "trailing ";
    old.passwordHash = HashPassword("secret1", 1);
    ASSERT_TRUE(store_.CreateAccount(old));
    User legacy = Connect();
    Send(legacy, cmd::Login{"trailing ", "secret1", ""});
    EXPECT_TRUE(legacy.client->loggedOn);
}

TEST_F(LogonTest, SecondLogonTakesOverWithoutAnnouncements) {
    User first = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(first);
    User second = LogOn("ALICE", "alice123");
    // Logging on again in a different case takes over the session. The first connection gets
    // AlreadyLogin and is closed, bob hears no offline or online notice, and FindOnline points to
    // the new client.
    EXPECT_EQ(Received(first).at(0).name, "AlreadyLogin");
    EXPECT_TRUE(first.conn->closed);
    EXPECT_TRUE(Received(bob).empty());
    EXPECT_EQ(chat_->FindOnline("alice"), second.client.get());
    // The old session going away later changes nothing.
    chat_->Detach(first.client);
    // Detaching the stale client leaves the new session in place: two users (alice's second
    // session and bob) stay online, with nothing announced.
    EXPECT_TRUE(Received(bob).empty());
    EXPECT_EQ(chat_->OnlineCount(), 2u);
}

}  // namespace
}  // namespace tarnix::server::testing
