// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "protocol/Ascii.h"

namespace tarnix {
namespace {

// Only A-Z and a-z change case. The neighbours "@", "[", "`", "{" sit right outside the letter
// ranges and stay as they are.
TEST(Ascii, CaseFoldingTouchesOnlyAsciiLetters) {
    // Bytes around the letter ranges and code-page letters (0xC4, 0xE4) keep their case.
    const std::string mixed =
        "@AZ[`az{\xC4\xE4"
        "09_";
    EXPECT_EQ(AsciiLower(mixed),
              "@az[`az{\xC4\xE4"
              "09_");
    EXPECT_EQ(AsciiUpper(mixed),
              "@AZ[`AZ{\xC4\xE4"
              "09_");

    // Each row checks all four case-blind helpers on one pair. "found" is the position FindNoCase
    // returns, and ContainsNoCase must agree with it. "[" and "{" differ like a letter pair yet
    // are not equal. An empty "other" is a prefix and is found at 0.
    const struct {
        std::string_view text, other;
        bool equals, startsWith;
        std::size_t found;  // FindNoCase(text, other)
    } cases[] = {
        {"Hello", "hELLO", true, true, 0},
        {"Hello", "hel", false, true, 0},
        {"x.GIF y.gif", ".gif", false, false, 1},
        {"\xC4pfel", "\xE4pfel", false, false, std::string_view::npos},
        {"[", "{", false, false, std::string_view::npos},
        {"ab", "abc", false, false, std::string_view::npos},
        {"ab", "", false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.other));
        EXPECT_EQ(EqualsNoCase(c.text, c.other), c.equals);
        EXPECT_EQ(StartsWithNoCase(c.text, c.other), c.startsWith);
        EXPECT_EQ(FindNoCase(c.text, c.other), c.found);
        EXPECT_EQ(ContainsNoCase(c.text, c.other), c.found != std::string_view::npos);
    }
    // The third argument is the start offset: from 2 the match is ".GIF" at 7. An offset past the
    // end gives npos.
    EXPECT_EQ(FindNoCase("a.gif b.GIF", ".gif", 2), 7u);
    EXPECT_EQ(FindNoCase("a.gif", ".gif", 9), std::string_view::npos);

    EXPECT_TRUE(LessNoCase("apple", "Banana"));
    EXPECT_FALSE(LessNoCase("APPLE", "apple"));
    // Comparison folds to upper case, so "Z" sorts before "_". A string sorts before any longer
    // string it is a prefix of.
    EXPECT_TRUE(LessNoCase("zed", "_x"));  // upper-case order: letters before "_"
    EXPECT_TRUE(LessNoCase("ab", "ABC"));
}

TEST(Ascii, HexDigits) {
    EXPECT_EQ(HexDigitValue('0'), 0);
    EXPECT_EQ(HexDigitValue('9'), 9);
    EXPECT_EQ(HexDigitValue('a'), 10);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // Letters just past f/F, and the characters next to the digit and letter ranges, are not hex
    // digits.
    for (char c : std::string("gG/:@`\x86 ")) EXPECT_EQ(HexDigitValue(c), -1) << int(c);

    // ParseHex reads one to eight hex digits into a 32-bit value. Empty text, nine digits, blanks,
    // a sign and a "0x" prefix are all refused.
    EXPECT_EQ(ParseHex("0101A8C0"), 0x0101A8C0u);
    EXPECT_EQ(ParseHex("ffffffff"), 0xFFFFFFFFu);
    EXPECT_EQ(ParseHex("7"), 7u);
    for (std::string_view bad : {"", "123456789", "12 4", "-1", "0x1F"})
        EXPECT_FALSE(ParseHex(bad).has_value()) << bad;

    // The explicit length keeps the leading zero byte. Each byte becomes exactly two digits,
    // including 00.
    const std::string bytes("\x00\x0A\x7F\x80\xFF", 5);
    EXPECT_EQ(HexUpper(bytes), "000A7F80FF");
    EXPECT_EQ(HexLower(bytes), "000a7f80ff");
    EXPECT_EQ(HexUpper(""), "");
}

}  // namespace
}  // namespace tarnix
