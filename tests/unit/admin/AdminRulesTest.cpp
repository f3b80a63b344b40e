// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "admin/AdminRules.h"

namespace tarnix {
namespace {

TEST(AdminRulesTest, RightsStringFromTheBoxes) {
    struct Case {
        bool text, video, voice, notAll;
        const char* rights;
    } cases[] = {{false, false, false, false, "0000"}, {false, false, true, false, "0010"},
                 {true, true, false, false, "1100"},   {true, true, true, false, "1110"},
                 {false, false, false, true, "1111"},  {true, false, true, true, "1111"}};
    for (const Case& c : cases)
        EXPECT_EQ(RightsString(c.text, c.video, c.voice, c.notAll), c.rights) << c.rights;

    // Reading: "1" ticks, anything else or a missing character leaves the box unticked.
    EXPECT_EQ(RightsBoxes("1010"), (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(RightsBoxes("01"), (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(RightsBoxes("x1y1"), (std::array<bool, 4>{false, true, false, true}));
}

TEST(AdminRulesTest, ServerDatesReadAsDayMonthYear) {
    const int last = LastListYear(2025);
    EXPECT_EQ(last, 2035);
    struct Case {
        const char* text;
        DateItems items;
    } cases[] = {
        {"15082010", {"15", "08", "2010"}},
        {"0101200399", {"01", "01", "2003"}},  // longer: the first 8 characters count
        {"31122035", {"31", "12", "2035"}},    // the last year of the list
        {"1508201", {}},                       // short: nothing read
        {"", {}},
        {"32132036", {}},              // day, month and year outside their lists
        {"00002002", {}},              // before the list's first year
        {"1a08x010", {"", "08", ""}},  // each part on its own
        {"15082010", {"15", "08", "2010"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadServerDate(c.text, FirstTypeYear, last), c.items) << c.text;
    // The black list's years start a year later.
    EXPECT_EQ(ReadServerDate("01012003", FirstBanYear, last).year, "");
    EXPECT_EQ(ReadServerDate("01012004", FirstBanYear, last).year, "2004");
}

TEST(AdminRulesTest, DatesSentAsYearMonthDay) {
    EXPECT_EQ(TypeDate({"15", "08", "2010"}), "20100815");
    // Any blank item: no end date.
    EXPECT_EQ(TypeDate({"15", "08", ""}), "");
    EXPECT_EQ(TypeDate({"", "08", "2010"}), "");
    EXPECT_EQ(TypeDate({}), "");
    // The black list joins what the lists show; a list without a choice adds nothing.
    EXPECT_EQ(BanDate({"15", "08", "2010"}), "20100815");
    EXPECT_EQ(BanDate({"", "08", "2010"}), "201008");
    EXPECT_EQ(BanDate({}), "");
}

TEST(AdminRulesTest, ListItems) {
    const auto days = DayItems();
    ASSERT_EQ(days.size(), 31u);
    EXPECT_EQ(days.front(), "01");
    EXPECT_EQ(days.back(), "31");
    const auto months = MonthItems();
    ASSERT_EQ(months.size(), 12u);
    EXPECT_EQ(months[7], "08");
    const auto years = YearItems(FirstTypeYear, LastListYear(2025));
    ASSERT_EQ(years.size(), 33u);
    EXPECT_EQ(years.front(), "2003");
    EXPECT_EQ(years.back(), "2035");
    // Index rule of the type expiry list (blank item first): year - 2002.
    EXPECT_EQ(years[2010 - 2002 - 1], "2010");

    struct Case {
        const char* type;
        int index;
    } types[] = {{"0", 0}, {"3", 3}, {"4", -1}, {"", -1}, {"x", -1}, {"-1", -1}, {"03", 3}};
    for (const Case& c : types) EXPECT_EQ(TypeIndex(c.type), c.index) << c.type;
}

TEST(AdminRulesTest, CodecItems) {
    EXPECT_EQ(CodecText(0), "Speex0   8.0 kHz  mono  Q0  0.30 kb/sec");
    EXPECT_EQ(CodecText(17), "Speex17 32.0 kHz  mono  Q5  2.33 kb/sec");
    EXPECT_EQ(CodecText(31), "Speex31 16.0 kHz  mono  Q10 5.28 kb/sec");
    EXPECT_EQ(CodecText(33), "");
    EXPECT_EQ(CodecText(-1), "");
    // Every item is as wide as the others and names its own N.
    std::set<std::size_t> widths;
    for (int n = 0; n < CodecCount; ++n) {
        const std::string text = CodecText(n);
        widths.insert(text.size());
        const std::string word = CodecWord(text);
        EXPECT_EQ(word, "Speex" + std::to_string(n));
        EXPECT_EQ(CodecNumber(word), std::to_string(n));
    }
    EXPECT_EQ(widths.size(), 1u);
    // Nothing chosen: nothing to send.
    EXPECT_EQ(CodecNumber(""), "");
    EXPECT_EQ(CodecWord("   "), "");
}

}  // namespace
}  // namespace tarnix
