// SPDX-License-Identifier: MIT
#include "server/handlers/Handlers.h"
#include "unit/server/ChatFixture.h"

namespace tarnix::server::testing {
namespace {

using LogonTest = ChatFixture;

TEST(NicknameTest, LengthAndForbiddenBytes) {
    EXPECT_TRUE(ValidNickname("abc"));
    EXPECT_TRUE(ValidNickname("O'Brien the 2nd"));
    EXPECT_TRUE(ValidNickname(std::string(26, 'x')));
    for (const std::string& bad :
         {std::string("ab"), std::string(27, 'x'), std::string("a\tb"), std::string("ab\x7F"),
          std::string("ab\x9A"), std::string("ab\x9C"), std::string("ab\xAE"),
          std::string("ab\xA9")})
        EXPECT_FALSE(ValidNickname(bad)) << bad;
}

TEST_F(LogonTest, SecondLogonTakesOverWithoutAnnouncements) {
    User first = LogOn("alice", "alice123");
    User bob = LogOn("bob", "bob123");
    Received(first);
    User second = LogOn("ALICE", "alice123");
    EXPECT_EQ(Received(first).at(0).name, "AlreadyLogin");
    EXPECT_TRUE(first.conn->closed);
    EXPECT_TRUE(Received(bob).empty());
    EXPECT_EQ(chat_->FindOnline("alice"), second.client.get());
    // The old session going away later changes nothing.
    chat_->Detach(first.client);
    EXPECT_TRUE(Received(bob).empty());
    EXPECT_EQ(chat_->OnlineCount(), 2u);
}

}  // namespace
}  // namespace tarnix::server::testing
