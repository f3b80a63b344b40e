// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "storage/FileHelpers.h"
#include "unit/storage/TempProgramDir.h"

namespace tarnix {
namespace {

using FileHelpersTest = testing::TempProgramDir;

TEST_F(FileHelpersTest, DataFoldersAreCreatedInOrder) {
    // Data is removed first so that the first CreateDataFolders call below really has to build the
    // tree. In the expected list each parent comes before its children (Data before Data/Sound,
    // WebPages before WebPages/Images), so creating them in list order never needs a missing
    // parent.
    std::filesystem::remove_all(At("Data"));
    EXPECT_EQ(DataFolders(), (std::vector<std::string>{
                                 "Data", "WebPages", "WebPages/Images", "Favorites", "Data/Sound",
                                 "Data/History", "Data/Lang", "Data/Temp", "Received Files"}));
    // The folder names are relative to Dir(), and At resolves each one against it for the checks.
    ASSERT_TRUE(CreateDataFolders(Dir()));
    for (const auto& f : DataFolders()) EXPECT_TRUE(std::filesystem::is_directory(At(f))) << f;
    EXPECT_TRUE(CreateDataFolders(Dir()));  // existing folders are fine
    std::filesystem::remove_all(At("Favorites"));
    // A regular file where a folder belongs makes creation fail, so an existing path counts as
    // success only when it is a directory.
    Put("Favorites", "a file in the way");
    EXPECT_FALSE(CreateDataFolders(Dir()));
}

TEST_F(FileHelpersTest, SizeCopyAndDelete) {
    Put("Data/a.bin", "12345");
    EXPECT_EQ(FileSizeOf(At("Data/a.bin")), 5u);
    // A missing file reports size 0, the same as an empty file.
    EXPECT_EQ(FileSizeOf(At("Data/none")), 0u);

    Put("Data/b.bin", "old old old");
    // The copy overwrites an existing destination: the 11-byte old text becomes the 5-byte
    // "12345".
    EXPECT_TRUE(CopyFileIfExists(At("Data/a.bin"), At("Data/b.bin")));
    EXPECT_EQ(Get("Data/b.bin"), "12345");
    // A missing source, an empty source path or an empty destination path each return false, and
    // none of them leaves a c.bin behind, as the exists check below confirms.
    EXPECT_FALSE(CopyFileIfExists(At("Data/none"), At("Data/c.bin")));
    EXPECT_FALSE(CopyFileIfExists("", At("Data/c.bin")));
    EXPECT_FALSE(CopyFileIfExists(At("Data/a.bin"), ""));
    EXPECT_FALSE(std::filesystem::exists(At("Data/c.bin")));

    std::filesystem::create_directories(At("Data/Temp/sub"));
    Put("Data/Temp/1.jpg", "x");
    Put("Data/Temp/temp.jpg", "y");
    Put("Data/Temp/sub/keep.txt", "z");
    // Only regular files directly inside the folder are deleted; the subfolder and the file in it
    // survive.
    EXPECT_TRUE(DeleteFilesIn(At("Data/Temp")));
    EXPECT_FALSE(std::filesystem::exists(At("Data/Temp/1.jpg")));
    EXPECT_FALSE(std::filesystem::exists(At("Data/Temp/temp.jpg")));
    EXPECT_TRUE(std::filesystem::exists(At("Data/Temp/sub/keep.txt")));
    // A folder that does not exist gives false.
    EXPECT_FALSE(DeleteFilesIn(At("Data/NoSuchFolder")));
}

TEST(TimeStampTextTest, FourteenDigitsWithLeadingZeros) {
    // The year is written as four digits and every other part as two zero-padded digits; a year of
    // 26 comes out as 2026.
    EXPECT_EQ(TimeStampText(LocalTime{2026, 3, 4, 5, 6, 7}), "20260304050607");
    EXPECT_EQ(TimeStampText(LocalTime{26, 12, 31, 23, 59, 59}), "20261231235959");
    // The form without arguments uses the current time, so it is checked only for shape: 14
    // characters, all digits.
    std::string now = TimeStampText();
    EXPECT_EQ(now.size(), 14u);
    EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
}

TEST(ColorFromHexTextTest, ParsesRrGgBbAndRejectsMalformedText) {
    // The red pair lands in the low byte, green in the middle and blue in the third byte, so
    // "#FF8000" gives 0x0080FF.
    EXPECT_EQ(ColorFromHexText("#FF8000"), 0x0080FFu);
    EXPECT_EQ(ColorFromHexText("#0a0B0c"), 0x0C0B0Au);
    EXPECT_EQ(ColorFromHexText("#123456xyz"), 0x563412u);  // characters after 7 ignored
    // Each of these gives no value: no text, no '#', fewer than six hex digits, a non-hex letter,
    // a space or a sign.
    for (const char* bad : {"", "#", "#12345", "123456", "#GG0000", "#12 456", "#-10000"}) {
        EXPECT_FALSE(ColorFromHexText(bad)) << bad;
    }
    // The same text split into separate channels, here red 1 and blue 3.
    auto rgb = RgbFromHexText("#010203");
    ASSERT_TRUE(rgb);
    EXPECT_EQ(rgb->red, 1);
    EXPECT_EQ(rgb->blue, 3);
}

TEST(AlphaNumOnlyTest, KeepsAsciiLettersAndDigits) {
    // Only ASCII letters and digits are kept; '-', '_', the space, '!' and the non-ASCII byte are
    // all dropped.
    EXPECT_EQ(AlphaNumOnly("a-B_9 z\xE9!"), "aB9z");
    EXPECT_EQ(AlphaNumOnly(""), "");
}

TEST(CountryLookupTest, NameAndCodeMoveTheCursor) {
    // Rows hold a numeric code, then a name.
    MemTable countries(CountryFields());
    countries.AppendValues({"4", "Afghanistan"});
    countries.AppendValues({"276", "Germany"});
    countries.AppendValues({"0", "Nowhere"});
    countries.First();
    // A lookup by code leaves the cursor on the matching row, here row 1.
    EXPECT_EQ(CountryName(countries, "276"), "Germany");
    EXPECT_EQ(countries.RecNo(), 1);
    EXPECT_EQ(CountryName(countries, "0"), "");  // not greater than 0
    // A code that is not a number, or one with no row, gives empty text.
    EXPECT_EQ(CountryName(countries, "x"), "");
    EXPECT_EQ(CountryName(countries, "999"), "");
    // A lookup by name also moves the cursor, back to row 0.
    EXPECT_EQ(CountryCode(countries, "Afghanistan"), "4");
    EXPECT_EQ(countries.RecNo(), 0);
    EXPECT_EQ(CountryCode(countries, "Atlantis"), "");
}

}  // namespace
}  // namespace tarnix
