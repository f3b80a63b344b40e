// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "theme/Theme.h"

namespace tarnix {
namespace {

// Smallest BMP the loader accepts: file header, 40-byte info header, one pixel.
std::string TinyBmp() {
    // 58 bytes is the 14-byte file header, the 40-byte info header and one 4-byte pixel row (a
    // 24-bit pixel padded to four bytes). That is why the pixel data offset is 14 + 40 = 54.
    std::string b(58, '\0');
    b[0] = 'B';
    b[1] = 'M';
    b[2] = 58;
    b[10] = 54;  // pixel data offset
    b[14] = 40;  // info header size
    b[18] = 1;   // width
    b[22] = 1;   // height
    b[26] = 1;   // planes
    b[28] = 24;  // bits per pixel
    return b;
}

// Every field set here has a distinct value, so the layout test can find each one at its offset.
// The main and popup menu styles keep their defaults.
Theme Sample() {
    Theme t;
    t.formColor = 0x00112233;
    t.labelColor = 0x00445566;
    t.editsBorderColor = 0x00ABCDEF;
    t.borderWidth = 7;
    t.titleStyle = 2;
    t.buttonsStyle = 5;
    t.backgroundBmp = TinyBmp();
    return t;
}

TEST(ThemeTest, DefaultsAreTheDocumentedWindowsColours) {
    Theme t;
    EXPECT_EQ(t.formColor, 0xE7E3A5u);  // RGB 165, 227, 231
    EXPECT_EQ(t.borderColor, 0xFFCB8Cu);
    EXPECT_EQ(t.listBackColor, 0xE4FFFFu);
    // Colours are held as 0x00BBGGRR, so 0x800000 has blue 0x80 and red 0. HtmlColorText below
    // shows the same byte order.
    EXPECT_EQ(t.onlineColor, 0x800000u);
    EXPECT_EQ(t.offlineColor, 0x000080u);
    EXPECT_EQ(t.moderatorsColor, 0xFF00FFu);
    EXPECT_EQ(t.linesColor, 0x808080u);
    EXPECT_EQ(t.editsColor, 0xF0FFFFu);
    EXPECT_EQ(t.labelColor, 0u);
    EXPECT_EQ(t.borderWidth, 2);
    // Bytes 56..60 of the saved sample show unset menu styles as 1, and a cut file keeps
    // buttonsStyle at 1. So a sum of 4 means each of the four style codes defaults to 1.
    EXPECT_EQ(t.titleStyle + t.mainMenuStyle + t.popupMenuStyle + t.buttonsStyle, 4);
    EXPECT_TRUE(t.backgroundBmp.empty());
}

TEST(ThemeTest, SkinFileLayoutIsExact) {
    // Each colour takes a 4-byte little-endian slot from offset 0. The style bytes sit at 56..60
    // and are followed by zero padding up to 256. A 4-byte picture length comes next, then the
    // picture itself.
    std::string bytes = SkinFileBytes(Sample());
    ASSERT_EQ(bytes.size(), 260u + 58u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x33\x22\x11\x00", 4));   // Form color
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x66\x55\x44\x00", 4));   // Label color
    EXPECT_EQ(bytes.substr(52, 4), std::string("\xEF\xCD\xAB\x00", 4));  // Edits border
    // In order: borderWidth 7, titleStyle 2, mainMenuStyle 1, popupMenuStyle 1, buttonsStyle 5.
    EXPECT_EQ(bytes.substr(56, 5), std::string("\x07\x02\x01\x01\x05", 5));
    EXPECT_EQ(bytes.substr(61, 195), std::string(195, '\0'));
    // 0x3A is 58, the length of TinyBmp.
    EXPECT_EQ(bytes.substr(256, 4), std::string("\x3A\x00\x00\x00", 4));
    EXPECT_EQ(bytes.substr(260), TinyBmp());

    Theme back;
    LoadSkinBytes(back, bytes);
    EXPECT_EQ(back, Sample());
}

// A file cut anywhere: every field wholly inside the cut is read, every other one
// (and the picture) keeps its previous value.
TEST(ThemeTest, CutSkinFileKeepsFieldsBeyondTheEnd) {
    // Tries every prefix length from 0 up to one byte short of the full 318-byte file.
    const std::string full = SkinFileBytes(Sample());
    const Theme before;  // defaults
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        Theme t = before;
        LoadSkinBytes(t, std::string_view(full).substr(0, cut));
        SCOPED_TRACE(cut);
        // A 4-byte slot is read only when all four bytes are present: a cut of 3 leaves formColor
        // at its default, while a cut of 4 reads it.
        EXPECT_EQ(t.formColor, cut >= 4 ? Sample().formColor : before.formColor);
        EXPECT_EQ(t.labelColor, cut >= 8 ? Sample().labelColor : before.labelColor);
        EXPECT_EQ(t.editsBorderColor,
                  cut >= 56 ? Sample().editsBorderColor : before.editsBorderColor);
        // borderWidth is the single byte at offset 56, so it needs a cut of at least 57.
        EXPECT_EQ(t.borderWidth, cut >= 57 ? 7 : 2);
        EXPECT_EQ(t.buttonsStyle, cut >= 61 ? 5 : 1);
        // Even the longest cut, 317 bytes, is one short of the picture's end, so no picture is
        // ever taken.
        EXPECT_TRUE(t.backgroundBmp.empty());
    }
}

// Four lengths are tried: zero, one far past the file, one more than the 58 bytes that follow, and
// ten bytes that are not a bitmap. In every case the old picture stays.
TEST(ThemeTest, PictureLengthEdgeCasesLeaveThePictureAsItWas) {
    const std::string old = TinyBmp();
    struct Case {
        const char* what;
        std::uint32_t n;
        std::string picture;
    } cases[] = {
        {"no picture", 0, ""},
        {"length beyond the file", 0xFFFFFFF0u, TinyBmp()},
        {"length one past the bytes", 59, TinyBmp()},
        {"not a bitmap", 10, "0123456789"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Theme source;
        source.formColor = 1;
        std::string bytes = SkinFileBytes(source);
        // Overwrites the length field at offset 256 with n in little-endian order. For a theme
        // with no picture, that field holds zero.
        bytes.replace(
            256, 4,
            std::string{static_cast<char>(c.n & 0xFF), static_cast<char>((c.n >> 8) & 0xFF),
                        static_cast<char>((c.n >> 16) & 0xFF), static_cast<char>(c.n >> 24)});
        bytes += c.picture;
        Theme t;
        // The extra "x" makes any load of the picture visible. Loading TinyBmp would drop the "x"
        // even though the bitmap bytes match.
        t.backgroundBmp = old + "x";
        LoadSkinBytes(t, bytes);
        EXPECT_EQ(t.backgroundBmp, old + "x");
        EXPECT_EQ(t.formColor, 1u);  // the rest of the theme is still read
    }
}

TEST(ThemeTest, FileRoundTripAndMissingFile) {
    auto dir = std::filesystem::temp_directory_path() / "tarnix_theme_test";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    Theme t;
    EXPECT_FALSE(LoadSkinFile(t, dir / "missing.skn"));
    // A folder path also fails, and t keeps its defaults.
    EXPECT_FALSE(LoadSkinFile(t, dir));  // a folder is not a skin
    EXPECT_EQ(t, Theme{});
    ASSERT_TRUE(SaveSkinFile(Sample(), dir / "def.skn"));
    // Saving over an existing file succeeds.
    ASSERT_TRUE(SaveSkinFile(Sample(), dir / "def.skn"));  // replaces
    EXPECT_TRUE(LoadSkinFile(t, dir / "def.skn"));
    EXPECT_EQ(t, Sample());
    // Missing parent folders are not created, so the save fails.
    EXPECT_FALSE(SaveSkinFile(Sample(), dir / "no" / "such" / "dir.skn"));

    // Start-up: a missing def.skn gives the defaults and a new file; a present one wins.
    std::filesystem::create_directories(dir / "Data");
    t = Sample();
    // The program folder is passed in, and the theme file is looked up under its Data folder. When
    // that file is missing, t is reset to the defaults, the call returns true, and a default file
    // is written.
    EXPECT_TRUE(LoadStartupTheme(dir, t));
    EXPECT_EQ(t, Theme{});
    // 260 bytes: the 256-byte fixed part plus a zero picture length.
    EXPECT_EQ(std::filesystem::file_size(dir / "Data/def.skn"), 260u);
    ASSERT_TRUE(SaveSkinFile(Sample(), dir / "Data/def.skn"));
    EXPECT_TRUE(LoadStartupTheme(dir, t));
    EXPECT_EQ(t, Sample());
    std::filesystem::remove_all(dir);
}

TEST(ThemeTest, AThemeFileThatCannotBeReadIsNotReplacedByTheDefaults) {
    // Only a missing def.skn is written at start-up. One that exists but cannot be opened
    // as a skin (a pipe, a folder, a file without read permission) keeps the user's theme.
    const auto dir = std::filesystem::temp_directory_path() / "tarnix_theme_unreadable";
    const auto file = dir / "Data/def.skn";
    using Make = void (*)(const std::filesystem::path&);
    const std::pair<const char*, Make> cases[] = {
        {"pipe", [](const std::filesystem::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
        {"folder", [](const std::filesystem::path& f) { std::filesystem::create_directory(f); }},
        {"no permission",
         [](const std::filesystem::path& f) {
             ASSERT_TRUE(SaveSkinFile(Sample(), f));
             // Leaves the saved file with no permissions at all, so a non-root process cannot open
             // it.
             std::filesystem::permissions(f, std::filesystem::perms::none);
         }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "Data");
        make(file);
        // symlink_status reports the entry itself, so a pipe or folder is seen as it is rather
        // than through whatever it points to.
        const auto before = std::filesystem::symlink_status(file).type();
        Theme t = Sample();
        const bool loaded = LoadStartupTheme(dir, t);
        // The start-up load must neither replace nor remove the entry, whatever its type.
        EXPECT_EQ(std::filesystem::symlink_status(file).type(), before);
        if (before == std::filesystem::file_type::regular) {
            // Gives the owner access again so the file can be read back to prove its bytes were
            // not touched.
            std::filesystem::permissions(file, std::filesystem::perms::owner_all);
            Theme kept;
            ASSERT_TRUE(LoadSkinFile(kept, file));
            EXPECT_EQ(kept, Sample());
        }
        // Root reads a file without permissions; everyone else gets the defaults.
        if (!loaded) {
            // A failed start-up load still leaves t at the defaults rather than at Sample.
            EXPECT_EQ(t, Theme{});
        }
    }
    std::filesystem::remove_all(dir);
}

// Codes 1 to 5 map to the five looks. Any other code, including 0, 6, 255 and -1, maps to
// DeepBlue.
TEST(ThemeTest, LookCodesPrefixesAndResourceNames) {
    struct Case {
        int code;
        Look look;
        const char* prefix;
    } cases[] = {{1, Look::WinXP, "WINXP"},       {2, Look::MacOS, "MACOS"},
                 {3, Look::DeepBlue, "DEEPBLUE"}, {4, Look::BlueGlass, "BLUEGLASS"},
                 {5, Look::Protein, "PROTEIN"},   {0, Look::DeepBlue, "DEEPBLUE"},
                 {6, Look::DeepBlue, "DEEPBLUE"}, {255, Look::DeepBlue, "DEEPBLUE"},
                 {-1, Look::DeepBlue, "DEEPBLUE"}};
    for (const auto& c : cases) {
        EXPECT_EQ(LookFromCode(c.code), c.look) << c.code;
        EXPECT_EQ(LookPrefix(c.look), c.prefix);
    }
    // The name is built as prefix, then _TITLEBTN_, then the button, then the state, all in upper
    // case.
    EXPECT_EQ(TitleButtonResourceName(Look::WinXP, TitleButton::Close, ButtonState::Normal),
              "WINXP_TITLEBTN_CLOSE_NORMAL");
    EXPECT_EQ(TitleButtonResourceName(Look::WinXP, TitleButton::Max, ButtonState::MouseOn),
              "WINXP_TITLEBTN_MAX_MOUSEON");
    EXPECT_EQ(TitleButtonResourceName(Look::Protein, TitleButton::Min, ButtonState::MouseDown),
              "PROTEIN_TITLEBTN_MIN_MOUSEDOWN");
    EXPECT_EQ(LookResourceName(Look::MacOS, "MENU_BAR"), "MACOS_MENU_BAR");
    EXPECT_EQ(LookCaption(LookFromCode(2)), "Mac OS style");

    // A look code outside 1..5 read from a skin file draws as DeepBlue.
    std::string bytes = SkinFileBytes(Theme{});
    // Offset 60 is the buttonsStyle byte. However the loader stores 9, the look drawn from it is
    // DeepBlue.
    bytes[60] = 9;
    Theme t;
    LoadSkinBytes(t, bytes);
    EXPECT_EQ(LookFromCode(t.buttonsStyle), Look::DeepBlue);
}

TEST(ThemeTest, MainStyleSetsAllLooksAndOnlyMacChangesColours) {
    for (int code = 1; code <= 5; ++code) {
        Theme t;
        ApplyMainStyle(t, code);
        SCOPED_TRACE(code);
        EXPECT_EQ(t.titleStyle, code);
        EXPECT_EQ(t.mainMenuStyle, code);
        EXPECT_EQ(t.popupMenuStyle, code);
        EXPECT_EQ(t.buttonsStyle, code);
        // 15198183 is 0xE7E7E7, which is 231 for red, green and blue. Only code 2 sets form and
        // border to it; the other codes keep the default colours.
        WinColor form = code == 2 ? 15198183u : Theme{}.formColor;
        WinColor border = code == 2 ? 15198183u : Theme{}.borderColor;
        EXPECT_EQ(t.formColor, form);
        EXPECT_EQ(t.borderColor, border);
        EXPECT_EQ(t.buttonsColor, Theme{}.buttonsColor);
    }
}

TEST(ThemeTest, SkinSaveNameCutsTheFileNameAtItsFirstDot) {
    // Only the file name is cut at its first dot, so "my.blue.theme" becomes "my.skn". A dot in a
    // folder name, as in "/p.q", is left alone, and a name without a dot gets ".skn" appended.
    EXPECT_EQ(SkinSaveName("my.blue.theme"), std::filesystem::path("my.skn"));
    EXPECT_EQ(SkinSaveName("/p/Data/my.blue.theme"), std::filesystem::path("/p/Data/my.skn"));
    EXPECT_EQ(SkinSaveName("/p/Data/plain"), std::filesystem::path("/p/Data/plain.skn"));
    EXPECT_EQ(SkinSaveName("/p.q/Data/dark.skn"), std::filesystem::path("/p.q/Data/dark.skn"));
}

TEST(ThemeTest, HtmlColourAndCaptionColour) {
    // The output is #RRGGBB, taken from the 0x00BBGGRR value: 0xF0FFFF has red FF, green FF and
    // blue F0. The top byte is dropped.
    EXPECT_EQ(HtmlColorText(0xF0FFFF), "#FFFFF0");
    EXPECT_EQ(HtmlColorText(RgbColor(0x0A, 0xBC, 0x01)), "#0ABC01");
    EXPECT_EQ(HtmlColorText(0xFF000000u | 0x000080u), "#800000");  // high byte ignored
    EXPECT_EQ(TitleCaptionColor(RgbColor(0, 0, 192)), kBlack);
    EXPECT_EQ(TitleCaptionColor(RgbColor(191, 191, 191)), RgbColor(255, 255, 255));
}

}  // namespace
}  // namespace tarnix
