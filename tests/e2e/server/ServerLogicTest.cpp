// SPDX-License-Identifier: MIT
// Server pieces that need no process: settings, password records.
#include <gtest/gtest.h>

#include "server/ChatServer.h"
#include "server/Config.h"
#include "server/PasswordHash.h"

namespace tarnix::server {
namespace {

// Checks three server pieces that run without a server process: INI settings parsing, salted
// password records and nickname rules. ApplyIni fills a ServerConfig and returns an empty string
// on success or error text on failure. HashPassword and VerifyPassword are checked as a pair.
TEST(ConfigTest, IniOverridesDefaultsAndRejectsBadValues) {
    ServerConfig c;
    // Section and key names match in any case, ';' lines are skipped, and spaces around '=' are
    // allowed.
    EXPECT_EQ(ApplyIni("; comment\n[Server]\nKeepAlive_Interval_Ms = 250\n"
                       "[relay]\nvoice_host = media.example\nvoice_port=7000\n"
                       "[envelope]\noffset_min=5\noffset_max=9\n[security]\npbkdf2_iterations=10\n",
                       c),
              "");
    EXPECT_EQ(c.keepAliveIntervalMs, 250);
    EXPECT_EQ(c.voiceHost, "media.example");
    EXPECT_EQ(c.voiceAnnouncePort, 7000);
    EXPECT_EQ(c.envelope.offsetMin, 5);
    EXPECT_EQ(c.envelope.offsetMax, 9);
    EXPECT_EQ(c.pbkdf2Iterations, 10);

    // Each bad input gets a fresh config and must fail: a non-number, a port above 65535, a
    // minimum over its maximum, an unclosed section and a line without a key.
    for (const char* bad : {"[server]\nkeepalive_interval_ms = soon\n", "[relay]\nvoice_port=70000\n",
                            "[envelope]\noffset_min=50\noffset_max=10\n", "[server\n", "junk\n"}) {
        ServerConfig d;
        EXPECT_NE(ApplyIni(bad, d), "") << bad;
    }
}

TEST(PasswordHashTest, SaltedRecordsVerifyOnlyTheirPassword) {
    // Same password and iterations still give different records, so each record carries its own
    // salt.
    const std::string a = HashPassword("secret", 100), b = HashPassword("secret", 100);
    EXPECT_NE(a, b);  // fresh salt
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("secret", a));
    EXPECT_FALSE(VerifyPassword("Secret", a));
    EXPECT_TRUE(VerifyPassword("secret", b));
    // Each broken record varies one '$'-separated field or drops one; none may verify.
    for (const char* broken : {"", "pbkdf2-sha256$100$zz$00", "md5$1$00$00",
                               "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$100$00"})
        EXPECT_FALSE(VerifyPassword("secret", broken)) << broken;
}

TEST(NicknameTest, LengthAndForbiddenBytes) {
    EXPECT_TRUE(ChatServer::ValidNickname("abc"));
    EXPECT_TRUE(ChatServer::ValidNickname("O'Brien the 2nd"));
    // Length 26 passes and 27 fails, while "abc" passes and "ab" fails, so the accepted range is 3
    // to 26.
    EXPECT_TRUE(ChatServer::ValidNickname(std::string(26, 'x')));
    for (const std::string& bad : {std::string("ab"), std::string(27, 'x'), std::string("a\tb"),
                                  std::string("ab\x7F"), std::string("ab\x9A"),
                                  std::string("ab\x9C"), std::string("ab\xAE"),
                                  std::string("ab\xA9")})
        EXPECT_FALSE(ChatServer::ValidNickname(bad)) << bad;
}

}  // namespace
}  // namespace tarnix::server
