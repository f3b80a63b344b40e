// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "history/HistoryText.h"

namespace tarnix {
namespace {

// Pins three history text rules. Search words become double-quoted phrases, with inner quotes
// doubled and tokens without a letter or digit dropped. HTML becomes the words a reader sees, with
// line-break and block tags, entities and runs of whitespace turned into single spaces while
// inline tags join. Saved names shrink to a cleaned base name, and .htm is added only when the
// last path part has no dot.
TEST(HistoryText, SearchWordsBecomeQuotedPhrasesWithoutQuerySyntax) {
    struct Case {
        std::string words, query;
    };
    const Case cases[] = {
        {"tea", R"("tea")"},
        {"  tea   time ", R"("tea" "time")"},
        {R"(say "hi")", R"("say" """hi""")"},  // inner quotes doubled
        {"tea*", R"("tea*")"},                 // a prefix star is a character, not syntax
        {"*", ""},                             // no letter or digit: no word at all
        {"NEAR(tea five)", R"x("NEAR(tea" "five)")x"},
        {"tea NEAR cake", R"("tea" "NEAR" "cake")"},
        {"-tea", R"("-tea")"},
        {"- : ( ) ^", ""},
        {"col:tea", R"("col:tea")"},
        {"caf\xE9", "\"caf\xE9\""},  // 8-bit text counts as letters
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HistoryMatchQuery(c.words), c.query) << c.words;
}

TEST(HistoryText, HtmlBecomesTheWordsAReaderSees) {
    struct Case {
        std::string html, text;
    };
    const Case cases[] = {
        {R"(<font size="3" color="#FF0000"><b>hello</b></font>)", "hello"},
        {"one<br>two", "one two"},
        {"tea<b>pot</b>", "teapot"},  // inline tags do not split a word
        {"fish &amp; chips &lt;3 &QUOT;x&quot;", "fish & chips <3 \"x\""},
        {"a&nbsp;&nbsp;b\r\n\tc", "a b c"},
        {"&unknown; stays", "&unknown; stays"},
        {"<p>para</p><div>block</div>", "para block"},
        {"cut <b", "cut"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HtmlToText(c.html), c.text) << c.html;
}

TEST(HistoryText, SavedHistoryNamesStayInTheirFolder) {
    EXPECT_EQ(SafeSaveBaseName("Bob(17)"), "Bob(17)");
    // Folder parts and leading dots go, so "../../.bashrc(3)" keeps only bashrc(3).
    EXPECT_EQ(SafeSaveBaseName("../../.bashrc(3)"), "bashrc(3)");
    EXPECT_EQ(SafeSaveBaseName("a/b\\c:d*e?f\"g<h>i|j\x01(2)"), "abcdefghij(2)");
    // A name left empty after cleaning falls back to History.
    EXPECT_EQ(SafeSaveBaseName("..."), "History");
    EXPECT_EQ(SafeSaveBaseName(""), "History");

    EXPECT_EQ(WithHtmSuffix("/home/u/History/Bob(17)"), "/home/u/History/Bob(17).htm");
    EXPECT_EQ(WithHtmSuffix("/home/u/.local/share/TarnixChat/History/Bob"),
              "/home/u/.local/share/TarnixChat/History/Bob.htm");
    // A name already holding a dot keeps it as is, even a bare trailing dot.
    EXPECT_EQ(WithHtmSuffix("/tmp/Bob.html"), "/tmp/Bob.html");
    EXPECT_EQ(WithHtmSuffix("/tmp/Bob."), "/tmp/Bob.");
}

}  // namespace
}  // namespace tarnix
