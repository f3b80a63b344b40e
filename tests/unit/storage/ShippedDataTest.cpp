// SPDX-License-Identifier: MIT
// The language and country files the build lays into the program folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "storage/FileHelpers.h"
#include "storage/Language.h"
#include "storage/TableFile.h"

namespace tarnix {
namespace {

// The program folder comes from the TARNIX_APP_DIR environment variable. When it is unset the path
// is empty, and the tests below skip.
std::filesystem::path AppDir() {
    const char* dir = std::getenv("TARNIX_APP_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::path();
}

TEST(ShippedDataTest, EnglishTableHasAllLinesWithCrLf) {
    auto bytes = ReadFileBytes(AppDir() / "Data/Lang/english.txt");
    if (AppDir().empty() || !bytes) GTEST_SKIP() << "program folder not built";
    // Counts LF bytes and how many of them follow a CR. The file must hold 1024 line ends, all of
    // them CR LF.
    std::size_t crlf = 0, lf = 0;
    for (std::size_t i = 0; i < bytes->size(); ++i) {
        if ((*bytes)[i] != '\n') continue;
        ++lf;
        if (i > 0 && (*bytes)[i - 1] == '\r') ++crlf;
    }
    EXPECT_EQ(lf, 1024u);
    EXPECT_EQ(crlf, lf);

    std::string name = "English";
    LanguageTable table;
    ASSERT_TRUE(LoadLanguage(AppDir(), name, table));
    // These entries must be present; entry 74 must read "Online".
    for (int n :
         {12, 13, 14, 15, 16, 17, 18, 19, 20, 25, 26, 27, 28, 29, 30, 31, 33, 34, 35, 36, 74, 99}) {
        EXPECT_FALSE(table[n].empty()) << n;
    }
    EXPECT_EQ(table[74], "Online");
    EXPECT_EQ(SystemLanguageName("English (United States)", AppDir()), "english");
}

TEST(ShippedDataTest, CountryTableLoadsWithDeclaredWidths) {
    MemTable countries;
    if (AppDir().empty() || !LoadTableFile(countries, AppDir() / "Data/country.dat")) {
        GTEST_SKIP() << "program folder not built";
    }
    // The shipped file has two fields, "N" 4 wide and a second one 24 wide, and 249 rows.
    ASSERT_EQ(countries.Fields().size(), 2u);
    EXPECT_EQ(countries.Fields()[0].name, "N");
    EXPECT_EQ(countries.Fields()[0].width, 4u);
    EXPECT_EQ(countries.Fields()[1].width, 24u);
    EXPECT_EQ(countries.RecordCount(), 249u);
    EXPECT_EQ(CountryName(countries, "276"), "Germany");
    EXPECT_EQ(CountryCode(countries, "United States"), "840");
    // A zero-padded code also finds its country.
    EXPECT_EQ(CountryName(countries, "004"), "Afghanistan");
}

}  // namespace
}  // namespace tarnix
