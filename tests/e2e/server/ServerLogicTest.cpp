// SPDX-License-Identifier: MIT
// Server pieces that need no process: the search grammar, settings, password records.
#include <gtest/gtest.h>

#include "server/Config.h"
#include "server/FindQuery.h"
#include "server/PasswordHash.h"
#include "server/handlers/Handlers.h"

namespace tarnix::server {
namespace {

TEST(FindQueryTest, ReadsTheClausesTheFindWindowBuilds) {
    struct Case {
        std::string text;
        bool ok;
        std::string name, sex, country;
        int ageMin = -1, ageMax = -1;
    };
    const Case cases[] = {
        {"Name = 'Bob' and Sex = 'M' and Age>='20'", true, "Bob", "M", "", 20},
        {"Age <= '30'", true, "", "", "", -1, 30},
        {"Name = 'x' and Age<='30'", true, "x", "", "", -1, 30},
        {"Age >= '18' and Age<='99' and Country = '44'", true, "", "", "44", 18, 99},
        // A value runs to the apostrophe that ends its clause.
        {"Name = 'O'Brien'", true, "O'Brien", "", "", -1, -1},
        {"Name = 'O'Brien' and Sex = 'M'", true, "O'Brien", "M", "", -1, -1},
        {"Name = ''''", true, "''", "", "", -1, -1},
        {"Name = 'a' and b' and Sex = 'F'", true, "a' and b", "F", "", -1, -1},
        // A criterion appears once, so the first apostrophe cannot end this value.
        {"Name = 'a' and Name = 'b'", true, "a' and Name = 'b", "", "", -1, -1},
        // An injection attempt is only an odd nickname to look for.
        {"Name = 'x' or '1'='1'", true, "x' or '1'='1", "", "", -1, -1},
        // Not the grammar.
        {"Name = 'x'; DROP TABLE users", false, "", "", ""},
        {"name = 'x'", false, "", "", ""},
        {"Name = 'x' and ", false, "", "", ""},
        {"Age >= 'twenty'", false, "", "", ""},
        {"Age >= '-1'", false, "", "", ""},
        {"Name = 'unterminated", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const Case& c : cases) {
        const auto q = ParseFindQuery(c.text);
        ASSERT_EQ(q.has_value(), c.ok) << c.text;
        if (!q) continue;
        EXPECT_EQ(q->name.value_or(""), c.name) << c.text;
        EXPECT_EQ(q->sex.value_or(""), c.sex) << c.text;
        EXPECT_EQ(q->country.value_or(""), c.country) << c.text;
        EXPECT_EQ(q->ageMin.value_or(-1), c.ageMin) << c.text;
        EXPECT_EQ(q->ageMax.value_or(-1), c.ageMax) << c.text;
    }
}

TEST(FindQueryTest, HostileTextStaysCheap) {
    // Many candidate value ends: without remembering failed states this explodes.
    std::string text = "Name = '";
    for (int i = 0; i < 300; ++i) text += "' and Sex = '' and Age>='1' and Country = '";
    text += " or";
    EXPECT_FALSE(ParseFindQuery(text).has_value());
}

TEST(ConfigTest, IniOverridesDefaultsAndRejectsBadValues) {
    ServerConfig c;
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

    for (const char* bad :
         {"[server]\nkeepalive_interval_ms = soon\n", "[relay]\nvoice_port=70000\n",
          "[envelope]\noffset_min=50\noffset_max=10\n", "[server\n", "junk\n"}) {
        ServerConfig d;
        EXPECT_NE(ApplyIni(bad, d), "") << bad;
    }
}

TEST(PasswordHashTest, SaltedRecordsVerifyOnlyTheirPassword) {
    const std::string a = HashPassword("secret", 100), b = HashPassword("secret", 100);
    EXPECT_NE(a, b);  // fresh salt
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_TRUE(VerifyPassword("secret", a));
    EXPECT_FALSE(VerifyPassword("Secret", a));
    EXPECT_TRUE(VerifyPassword("secret", b));
    for (const char* broken : {"", "pbkdf2-sha256$100$zz$00", "md5$1$00$00",
                               "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$100$00"})
        EXPECT_FALSE(VerifyPassword("secret", broken)) << broken;
}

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

}  // namespace
}  // namespace tarnix::server
