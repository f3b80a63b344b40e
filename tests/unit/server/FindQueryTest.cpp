// SPDX-License-Identifier: MIT
// The search expression the find window builds, read with the fixed grammar.
#include <gtest/gtest.h>

#include "server/FindQuery.h"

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

}  // namespace
}  // namespace tarnix::server
