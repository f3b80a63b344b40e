// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "protocol/FindGrammar.h"

namespace tarnix {
namespace {

struct Parsed {
    std::string name, sex, country;  // "-" for a criterion not set
    int ageMin = -1, ageMax = -1;
};

void ExpectQuery(const std::optional<FindQuery>& q, const std::optional<Parsed>& want,
                 const std::string& text) {
    SCOPED_TRACE(text);
    ASSERT_EQ(q.has_value(), want.has_value());
    if (!q) return;
    EXPECT_EQ(q->name.value_or("-"), want->name);
    EXPECT_EQ(q->sex.value_or("-"), want->sex);
    EXPECT_EQ(q->country.value_or("-"), want->country);
    EXPECT_EQ(q->ageMin.value_or(-1), want->ageMin);
    EXPECT_EQ(q->ageMax.value_or(-1), want->ageMax);
}

// What the window builds from its boxes, and what tarnixd reads back from it.
TEST(FindGrammar, WhatTheWindowBuildsTheServerReadsBack) {
    const struct {
        FindCriteria criteria;
        std::string text;
        std::optional<Parsed> parsed;
    } cases[] = {
        {{"Bob", "Male", "20", "", false, ""},
         "Name = 'Bob' and Sex = 'M' and Age>='20'",
         Parsed{"Bob", "M", "-", 20}},
        {{"", "", "", "30", false, ""}, "Age <= '30'", Parsed{"-", "-", "-", -1, 30}},
        {{"x", "", "", "30", false, ""}, "Name = 'x' and Age<='30'", Parsed{"x", "-", "-", -1, 30}},
        {{"", "", "18", "", false, ""}, "Age >= '18'", Parsed{"-", "-", "-", 18}},
        {{"", "Female", "18", "30", true, "840"},
         "Sex = 'F' and Age>='18' and Age<='30' and Country = '840'",
         Parsed{"-", "F", "840", 18, 30}},
        {{"", "", "", "", true, "276"}, "Country = '276'", Parsed{"-", "-", "276"}},
        {{"", "", "", "", true, ""}, "Country = ''", Parsed{"-", "-", ""}},
        // A blank gender and ages of 0 add nothing.
        {{"ann", " ", "0", "0", false, ""}, "Name = 'ann'", Parsed{"ann", "-", "-"}},
        {{"ann", "", "00", "", false, ""}, "Name = 'ann'", Parsed{"ann", "-", "-"}},
        // Criteria the window does not send: the server answers that nobody matches.
        {{"", "", "0", "", false, ""}, "", std::nullopt},
        // A value runs to the apostrophe that ends its clause, so apostrophes need no quoting.
        {{"O'Neil", "", "", "", false, ""}, "Name = 'O'Neil'", Parsed{"O'Neil", "-", "-"}},
        {{"''", "", "", "", false, ""}, "Name = ''''", Parsed{"''", "-", "-"}},
        {{"a' and b", "Female", "", "", false, ""},
         "Name = 'a' and b' and Sex = 'F'",
         Parsed{"a' and b", "F", "-"}},
        // A criterion appears once, so the first apostrophe cannot end this value.
        {{"a' and Name = 'b", "", "", "", false, ""},
         "Name = 'a' and Name = 'b'",
         Parsed{"a' and Name = 'b", "-", "-"}},
        // An injection attempt is only an odd nickname to look for.
        {{"x' or '1'='1", "", "", "", false, ""},
         "Name = 'x' or '1'='1'",
         Parsed{"x' or '1'='1", "-", "-"}},
        // The one ambiguity: a nickname that spells out a later clause is read as that clause.
        {{"x' and Sex = 'M", "", "", "", false, ""},
         "Name = 'x' and Sex = 'M'",
         Parsed{"x", "M", "-"}},
    };
    for (const auto& c : cases) {
        const std::string built = BuildFindFilter(c.criteria);
        EXPECT_EQ(built, c.text);
        ExpectQuery(ParseFindQuery(built), c.parsed, built);
    }
}

TEST(FindGrammar, EmptyCriteriaSendNothing) {
    EXPECT_TRUE(FindCriteriaEmpty({}));
    EXPECT_TRUE(FindCriteriaEmpty({"", " ", "", "", false, ""}));
    EXPECT_FALSE(FindCriteriaEmpty({"", "", "0", "", false, ""}));  // asks, with no clause
    EXPECT_FALSE(FindCriteriaEmpty({"", "Male", "", "", false, ""}));
    EXPECT_FALSE(FindCriteriaEmpty({"", "", "", "", true, "1"}));
}

TEST(FindGrammar, ServerRefusesWhatIsNotTheGrammar) {
    for (const char* text :
         {"Name = 'x'; DROP TABLE users", "name = 'x'", "Name = 'x' and ", "Age >= 'twenty'",
          "Age >= '-1'", "Age >= '1000'", "Name = 'unterminated"}) {
        EXPECT_FALSE(ParseFindQuery(text).has_value()) << text;
    }
    EXPECT_FALSE(ParseFindQuery("Name = '" + std::string(5000, 'a') + "'").has_value());
}

TEST(FindGrammar, HostileTextStaysCheap) {
    // Many candidate value ends: without remembering failed states this explodes.
    std::string text = "Name = '";
    for (int i = 0; i < 300; ++i) text += "' and Sex = '' and Age>='1' and Country = '";
    text += " or";
    EXPECT_FALSE(ParseFindQuery(text).has_value());
}

}  // namespace
}  // namespace tarnix
