// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "storage/Settings.h"
#include "unit/storage/TempProgramDir.h"

namespace tarnix {
namespace {

using SettingsTest = testing::TempProgramDir;

TEST_F(SettingsTest, MissingOptFileIsWrittenButThisRunKeepsSafeValues) {
    // With no opt.dat, this run gets index 0 and savePassword false. The file written at the same
    // time holds an empty index line and "1", so the next load reads savePassword true.
    OptSettings opt = LoadOptSettings(Dir());
    EXPECT_EQ(opt.savedAccountIndex, 0);
    EXPECT_FALSE(opt.savePassword);
    EXPECT_EQ(Get("Data/opt.dat"), "\r\n1\r\n");
    opt = LoadOptSettings(Dir());
    EXPECT_EQ(opt.savedAccountIndex, 0);
    EXPECT_TRUE(opt.savePassword);
}

TEST_F(SettingsTest, OptFileLinesAcceptLfAndBadNumbers) {
    struct Case {
        const char* text;
        int index;
        bool save;
    } cases[] = {{"3\r\n1\r\n", 3, true},
                 {"2\n0\n", 2, false},
                 {"x7\r\n1", 0, true},
                 {"", 0, false},
                 {"5", 5, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Put("Data/opt.dat", c.text);
        // LF and CR LF both separate lines. A first line that is not a number gives index 0 ("x7"
        // gives 0). A second line "1" means true, while "0" or a missing line means false.
        auto opt = ReadOptFile(Dir());
        ASSERT_TRUE(opt);
        EXPECT_EQ(opt->savedAccountIndex, c.index);
        EXPECT_EQ(opt->savePassword, c.save);
    }
}

TEST_F(SettingsTest, SetSettingsLineReplacesOnlyExistingLines) {
    // Missing file: index empty lines, then the text.
    EXPECT_TRUE(SetSettingsLine(Dir(), 1, "0"));
    EXPECT_EQ(Get("Data/opt.dat"), "\r\n0\r\n");
    EXPECT_TRUE(SetSettingsLine(Dir(), 0, "4"));
    EXPECT_EQ(Get("Data/opt.dat"), "4\r\n0\r\n");
    // A line the file does not have is not written.
    EXPECT_FALSE(SetSettingsLine(Dir(), 2, "x"));
    EXPECT_EQ(Get("Data/opt.dat"), "4\r\n0\r\n");
    // LF files are read and written back with CR LF.
    Put("Data/opt.dat", "1\n1");
    // An LF file with no final line end is read as two lines and written back with CR LF after
    // each.
    EXPECT_TRUE(SetSettingsLine(Dir(), 1, "0"));
    EXPECT_EQ(Get("Data/opt.dat"), "1\r\n0\r\n");
    std::filesystem::remove(At("Data/opt.dat"));
    EXPECT_TRUE(SetSettingsLine(Dir(), 0, "2"));
    EXPECT_EQ(Get("Data/opt.dat"), "2\r\n");
}

TEST_F(SettingsTest, FontFileDefaultsQuirksAndRoundTrip) {
    // A missing font.dat is written with the given language name, charset 1, Tahoma and sizes 8,
    // 8, 8 and 10, and those same values are returned.
    FontFile f = LoadFontSettings(Dir(), "german");
    EXPECT_EQ(Get("Data/font.dat"), "german\r\n1\r\nTahoma\r\n8\r\n8\r\n8\r\n10\r\n");
    EXPECT_EQ(f.titleSize, 10);

    // Only three lines: the sizes stay 0, the 8/8/8/10 defaults are for a missing file.
    Put("Data/font.dat", "english\r\n204\r\nArial\r\n");
    f = LoadFontSettings(Dir(), "german");
    EXPECT_EQ(f.languageName, "english");
    // The charset line is read as a number, so 204 comes through.
    EXPECT_EQ(f.charset, 204);
    EXPECT_EQ(f.name, "Arial");
    EXPECT_EQ(f.labelSize + f.buttonSize + f.editSize + f.titleSize, 0);

    f.labelSize = 9;
    f.titleSize = 12;
    // Written and read back, each value survives, including the 0 in buttonSize.
    ASSERT_TRUE(WriteFontFile(Dir(), f));
    auto back = ReadFontFile(Dir());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->labelSize, 9);
    EXPECT_EQ(back->buttonSize, 0);
    EXPECT_EQ(back->titleSize, 12);
    EXPECT_EQ(back->charset, 204);
}

TEST(CharsetTextTest, NotANumberGivesOne) {
    struct Case {
        const char* text;
        int charset;
    } cases[] = {{"0", 0},   {"204", 204}, {"-3", -3}, {"+7", 7},         {"", 1},
                 {"abc", 1}, {"12x", 1},   {" 1", 1},  {"99999999999", 1}};
    // Only text that is wholly a decimal number, with an optional sign, is taken. A leading space,
    // trailing characters, empty text or a value too large for int all give 1.
    for (const auto& c : cases) EXPECT_EQ(CharsetFromText(c.text), c.charset) << c.text;
}

TEST(CodecNameOfCharsetTest, DefaultIsTheCodePageOfTheLocaleLanguage) {
    const struct {
        int charset;
        const char* locale;
        std::string_view codec;
    } cases[] = {
        {1, "ru_RU.UTF-8", "windows-1251"},
        {1, "uk", "windows-1251"},
        {1, "cs_CZ", "windows-1250"},
        {1, "pl-PL", "windows-1250"},
        {1, "el_GR.UTF-8", "windows-1253"},
        {1, "tr_TR", "windows-1254"},
        {1, "he_IL", "windows-1255"},
        {1, "ar_EG", "windows-1256"},
        {1, "LT_lt", "windows-1257"},
        {1, "vi_VN", "windows-1258"},
        {1, "th_TH.UTF-8", "windows-874"},
        {1, "zh_TW.UTF-8", "Big5"},
        {1, "zh_Hant_HK", "Big5"},
        {1, "zh_CN.UTF-8", "GBK"},
        {1, "ja_JP", "Shift_JIS"},
        {1, "ko_KR", "windows-949"},
        {1, "sr_RS", "windows-1251"},
        {1, "sr_RS@latin", "windows-1250"},
        // Languages without a code page of their own, and no locale at all.
        {1, "en_US.UTF-8", "windows-1252"},
        {1, "de_DE@euro", "windows-1252"},
        {1, "C.UTF-8", "windows-1252"},
        {1, "POSIX", "windows-1252"},
        {1, "", "windows-1252"},
        {1, "r", "windows-1252"},
        // Every other number names its code page whatever the locale.
        {0, "ru_RU", "windows-1252"},
        {204, "en_US", "windows-1251"},
        {238, "ru_RU", "windows-1250"},
        {136, "", "Big5"},
        {222, "C", "windows-874"},
        {999, "ru_RU", "windows-1252"},
    };
    // For charset 1 the codec follows the locale's language code, in either case ("LT_lt") and
    // with '_' or '-'. Serbian depends on the "@latin" modifier. Any other charset maps by its
    // number alone, and unknown numbers such as 0 and 999 give windows-1252.
    for (const auto& c : cases)
        EXPECT_EQ(CodecNameOfCharset(c.charset, c.locale), c.codec) << c.charset << " " << c.locale;
}

TEST_F(SettingsTest, AddrHotkeyAndEchoFiles) {
    // With no addr.dat there is no result.
    EXPECT_FALSE(ReadAddrFile(Dir()));
    Put("Data/addr.dat", "web.example\r\nchat.example\r\n7000\r\n70000\r\n");
    auto addr = ReadAddrFile(Dir());
    ASSERT_TRUE(addr);
    EXPECT_EQ(addr->webHost, "web.example");
    EXPECT_EQ(addr->serverHost, "chat.example");
    // The third line gives the server port and the fourth the file port.
    EXPECT_EQ(addr->serverPort, 7000);
    EXPECT_EQ(addr->filePort, 0);  // out of range: no port rather than a wrapped one

    // A missing hotkey file gives keyCode 0.
    EXPECT_EQ(ReadHotkeyFile(Dir()).keyCode, 0);
    ASSERT_TRUE(WriteHotkeyFile(Dir(), {77, "CTRL"}));
    HotkeyFile hk = ReadHotkeyFile(Dir());
    EXPECT_EQ(hk.keyCode, 77);
    EXPECT_EQ(hk.modifier, "CTRL");

    // A missing echo file gives this default preset name.
    EXPECT_EQ(ReadEchoPresetName(Dir()), "Reverb.Distance Echo");
    Put("Data/EchoPreset.dat", "Reverb.Hall\r\n");
    EXPECT_EQ(ReadEchoPresetName(Dir()), "Reverb.Hall");
}

TEST_F(SettingsTest, VoiceProcFileReadsOnlyOneAsOn) {
    EXPECT_EQ(ReadVoiceProcFile(Dir()), VoiceProcFile{});  // missing: all off
    struct Case {
        const char* text;
        VoiceProcFile choices;
    } cases[] = {{"1\r\n0\r\n1\r\n", {true, false, true}},
                 {"0\n1\n0\n", {false, true, false}},
                 {"1", {true, false, false}},
                 {"yes\r\n2\r\n-1\r\n", {false, false, false}},
                 {"", {false, false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Put("Data/voiceproc.dat", c.text);
        // Only the exact text "1" turns a choice on. "yes", "2" and "-1" count as off, and so do
        // missing lines.
        EXPECT_EQ(ReadVoiceProcFile(Dir()), c.choices);
    }
    ASSERT_TRUE(WriteVoiceProcFile(Dir(), {false, true, true}));
    // Each choice is written as 0 or 1 on its own CR LF line.
    EXPECT_EQ(Get("Data/voiceproc.dat"), "0\r\n1\r\n1\r\n");
    EXPECT_EQ(ReadVoiceProcFile(Dir()), (VoiceProcFile{false, true, true}));
}

}  // namespace
}  // namespace tarnix
