// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "server/PasswordHash.h"

namespace tarnix::server {
namespace {

TEST(PasswordHashTest, SaltedRecordsVerifyOnlyTheirPassword) {
    // Two records of one password must differ, because each gets a fresh salt, yet each still
    // verifies that password.
    const std::string a = HashPassword("secret", 100), b = HashPassword("secret", 100);
    EXPECT_NE(a, b);  // fresh salt
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("secret", a));
    EXPECT_FALSE(VerifyPassword("Secret", a));
    EXPECT_TRUE(VerifyPassword("secret", b));
    // Each malformed record must fail to verify: empty text, a salt field of zz, another scheme
    // name, a count of 0, and a record one field short.
    for (const char* broken : {"", "pbkdf2-sha256$100$zz$00", "md5$1$00$00",
                               "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$100$00"})
        EXPECT_FALSE(VerifyPassword("secret", broken)) << broken;
}

}  // namespace
}  // namespace tarnix::server
