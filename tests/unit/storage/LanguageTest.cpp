// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "storage/Language.h"
#include "unit/storage/TempProgramDir.h"

namespace tarnix {
namespace {

using LanguageTest = testing::TempProgramDir;

TEST(LanguageTableTest, LinesBecomeEntries) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> first;  // expected entries 0..n-1, the rest empty
    } cases[] = {
        {"trailing CR LF adds no entry", "a\r\n\r\nc\r\n", {"a", "", "c"}},
        {"last line without line end kept", "a\r\nb", {"a", "b"}},
        {"LF only", "a\nb\n", {"a", "b"}},
        {"empty file", "", {}},
        {"lone CR stays in the entry", "a\rb\r\n", {"a\rb"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LanguageTable table;
        // Each case starts from a table filled with "old", so the checks show that entries past
        // the last read line are reset to empty rather than left over.
        table.fill("old");
        FillLanguageTable(table, c.text);
        for (std::size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(table[i], c.first[i]);
        // Both the entry just past the expected ones and the table's last entry must be empty.
        EXPECT_EQ(table[c.first.size()], "");
        EXPECT_EQ(table[kLanguageSize - 1], "");
    }

    std::string big;
    // This makes ten lines more than the table holds. The extras are dropped, and the last slot
    // holds kLanguageSize - 1, so line n always lands in entry n.
    for (int i = 0; i < kLanguageSize + 10; ++i) big += std::to_string(i) + "\r\n";
    LanguageTable table;
    FillLanguageTable(table, big);
    EXPECT_EQ(table[kLanguageSize - 1], std::to_string(kLanguageSize - 1));
}

TEST_F(LanguageTest, LoadLanguageFindsLowerCaseFileOrFallsBackToEnglish) {
    Put("Data/Lang/german.txt", "Hallo\r\nWelt\r\n");
    LanguageTable table;
    std::string name = "German";
    // The file is found under the lower-cased name, yet the name passed in keeps its original
    // case.
    EXPECT_TRUE(LoadLanguage(Dir(), name, table));
    EXPECT_EQ(name, "German");
    EXPECT_EQ(table[1], "Welt");

    // Without english.txt as well the table stays as it was.
    for (const char* missing : {"french", "../Lang/german", ""}) {
        // A missing file, a name containing "..", and an empty name each fail. "../Lang/german" is
        // refused even though it would lead back to the existing german.txt. The name is still
        // switched to "english", but with no english.txt yet the German texts stay.
        name = missing;
        EXPECT_FALSE(LoadLanguage(Dir(), name, table));
        EXPECT_EQ(name, "english");
        EXPECT_EQ(table[0], "Hallo");
    }
    // With it, the name and the texts fall back together.
    Put("Data/Lang/english.txt", "Hello\r\n");
    name = "french";
    // Now english.txt exists, so the fallback loads it. The empty table[1] shows that the whole
    // table is refilled, not just entry 0.
    EXPECT_FALSE(LoadLanguage(Dir(), name, table));
    EXPECT_EQ(name, "english");
    EXPECT_EQ(table[0], "Hello");
    EXPECT_EQ(table[1], "");
}

TEST_F(LanguageTest, SystemLanguageName) {
    Put("Data/Lang/english.txt", "x\r\n");
    Put("Data/Lang/arabic.txt", "x\r\n");
    Put("Data/Lang/german.txt", "x\r\n");
    struct Case {
        const char* display;
        const char* name;
    } cases[] = {
        {"English (United States)", "english"},
        {"Deutsch (Deutschland)", "english"},  // no deutsch.txt
        {"German", "german"},
        {"Arabic (Egypt)", "arabic"},
        {"\xC7\xE1\xDA\xD1\xC8\xED\xC9 (\xE3\xD5\xD1)", "arabic"},
        {"\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 (\xD9\x85\xD8\xB5\xD8\xB1)",
         "arabic"},
        {"", "english"}};
    // A display name leads to a language only when a matching lower-case .txt file exists, so
    // "Deutsch" falls back to english. Both non-ASCII display names resolve to arabic, and an
    // empty name gives english.
    for (const auto& c : cases) EXPECT_EQ(SystemLanguageName(c.display, Dir()), c.name);
}

TEST(KeyNameTest, NamedRangesAndTable) {
    struct Case {
        int code;
        const char* name;
    } cases[] = {{48, "0"},       {57, "9"},        {65, "A"},    {77, "M"},       {90, "Z"},
                 {96, "NUMPAD0"}, {105, "NUMPAD9"}, {112, "F1"},  {123, "F12"},    {3, "CANCEL"},
                 {27, "ESCAPE"},  {32, "SPACE"},    {47, "HELP"}, {111, "DIVIDE"}, {145, "SCROLL"},
                 {42, ""},        {0, ""},          {124, ""},    {-1, ""},        {1000, ""}};
    // Digits and capital letters name themselves, 96..105 give NUMPAD0..9 and 112..123 give
    // F1..F12. Other codes come from a table. Unlisted codes, negative codes and codes past the
    // range give empty text.
    for (const auto& c : cases) EXPECT_EQ(KeyName(c.code), c.name) << c.code;
}

TEST_F(LanguageTest, PageTemplatesCarryThePageColour) {
    Put("Data/smile.html", "<HTML>\r\n<BODY bgcolor=\"#000000\">\r\nsmileys\r\n");
    Put("Data/7.html", "<HTML>\n<BODY>\n");
    Put("Data/20.html", "only one line");
    // msg.html and chat.html are written fresh. In smile.html and 7.html the second line is
    // replaced with the colour, and every line of those files is rewritten with CR LF endings. No
    // 1.html is created.
    ASSERT_TRUE(WritePageTemplates(Dir(), "#FFFFF0"));
    const std::string page = "<HTML><BODY bgcolor=\"#FFFFF0\" topmargin=\"0\">\r\n";
    EXPECT_EQ(Get("Data/msg.html"), page);
    EXPECT_EQ(Get("Data/chat.html"), page);
    EXPECT_EQ(Get("Data/smile.html"),
              "<HTML>\r\n<BODY bgcolor=\"#FFFFF0\" topmargin=\"0\">\r\nsmileys\r\n");
    EXPECT_EQ(Get("Data/7.html"), "<HTML>\r\n<BODY bgcolor=\"#FFFFF0\" topmargin=\"0\">\r\n");
    // A file with only one line has no second line to replace, so it is left byte for byte.
    EXPECT_EQ(Get("Data/20.html"), "only one line");
    EXPECT_FALSE(std::filesystem::exists(At("Data/1.html")));
}

}  // namespace
}  // namespace tarnix
