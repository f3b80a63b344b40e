// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>

#include "storage/FileHelpers.h"
#include "video/CamConfig.h"

namespace tarnix {
namespace {

TEST(CamConfig, TheDefaultRecordWritesEveryItemInOrderAndBooleansOnlyWhenFalse) {
    // Booleans are written as "=0". Empty names stay as empty items, and the 16-byte subtypes are
    // written as 32 zero digits.
    EXPECT_EQ(WriteGraphConfig(TGraphConfig{}),
              "WantBitmaps=0,WantCapture=0,WantPreview=0,WantDVAudio=0,WantAudio=0,"
              "DoPreallocFile=0,UseTempFile=0,PreallocFileSize=0,"
              "TempCaptureFileName=captemp.avi,CaptureFileName=capture.avi,DVResolution=1,"
              "PixelFormat=6,VCapSource=,ACapSource=,AComp=,VComp=,"
              "ACapModeMediaSubType=00000000000000000000000000000000,ACapModeSampleRate=0,"
              "ACapModeAvgSampleRate=0,ACapModeSampleSize=0,ACapModeChannels=0,"
              "VCapModeMediaSubType=00000000000000000000000000000000,VCapModeWidth=0,"
              "VCapModeHeight=0,VCapModeBits=0,VCompState=");
}

TEST(CamConfig, AFullRecordSurvivesTheFile) {
    TGraphConfig c;
    c.WantBitmaps = c.WantCapture = c.WantPreview = c.WantDVAudio = c.WantAudio = true;
    c.DoPreallocFile = true;
    c.UseTempFile = false;
    c.PreallocFileSize = 12;
    c.TempCaptureFileName = "my temp.avi";
    // A comma and quotes in a value test the quoting.
    c.CaptureFileName = "a,\"b\".avi";
    c.DVResolution = 4;
    c.PixelFormat = 8;
    c.VCapSource = "USB Camera (2)";
    c.ACapSource = "Mic";
    c.VComp = "MJPEG \"fast\", q=7";
    c.VCapModeMediaSubType = {0x59, 0x55, 0x59, 0x32, 0, 0,    0x10, 0,
                              0x80, 0,    0,    0xAA, 0, 0x38, 0x9B, 0x71};
    c.VCapModeWidth = 640;
    c.VCapModeHeight = 480;
    c.VCapModeBits = 16;
    c.ACapModeSampleRate = 44100;
    c.ACapModeChannels = -2;
    // Binary state is written as hex digits, two per byte.
    c.VCompState = std::string("\x00\x01\xFE\xFF", 4);
    const std::string line = WriteGraphConfig(c);
    // An item holding a blank is quoted whole, name and all. Quotes inside it are doubled.
    EXPECT_NE(line.find("\"VCapSource=USB Camera (2)\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"VComp=MJPEG \"\"fast\"\", q=7\""), std::string::npos) << line;
    // The 16 subtype bytes are written as 32 hex digits, in byte order.
    EXPECT_NE(line.find("VCapModeMediaSubType=5955593200001000800000AA00389B71"),
              std::string::npos);
    EXPECT_NE(line.find("VCompState=0001FEFF"), std::string::npos);
    EXPECT_EQ(ReadGraphConfig(line), c);

    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / "CamConfigTest" / "cam.cfg";
    std::filesystem::create_directories(file.parent_path());
    ASSERT_TRUE(SaveGraphConfigFile(file, c));
    // The file holds the line followed by CR LF.
    EXPECT_EQ(ReadFileBytes(file), line + "\r\n");
    EXPECT_EQ(LoadGraphConfigFile(file), c);
    std::filesystem::remove(file);
    // Once the file is removed, loading yields nothing.
    EXPECT_FALSE(LoadGraphConfigFile(file));
}

TEST(CamConfig, ReadingAppliesTheDefaultsAndTheRules) {
    // Only one boolean given: every other one reads as true.
    const TGraphConfig onlyAudio = ReadGraphConfig("WantAudio=0");
    EXPECT_FALSE(onlyAudio.WantAudio);
    EXPECT_TRUE(onlyAudio.WantBitmaps && onlyAudio.WantCapture && onlyAudio.WantPreview &&
                onlyAudio.WantDVAudio && onlyAudio.WantAudioPreview && onlyAudio.DoPreallocFile &&
                onlyAudio.UseTempFile);
    EXPECT_EQ(onlyAudio.CaptureFileName, "capture.avi");
    EXPECT_EQ(onlyAudio.TempCaptureFileName, "captemp.avi");
    EXPECT_EQ(onlyAudio.DVResolution, 1);
    EXPECT_EQ(onlyAudio.PixelFormat, 6);

    struct Case {
        const char* line;
        int dv, pixel, width;
        bool bitmaps;
    };
    for (const Case& k : {
             // Out-of-range codes (pixel 9 or -1, DV 5 or -1) fall back to 6 and 1, while 8 and 4
             // are kept. A value that is not a plain integer, such as "x", "2.0" or "12a", also
             // falls back.
             Case{"PixelFormat=9,DVResolution=5", 1, 6, 0, true},
             Case{"PixelFormat=8,DVResolution=4", 4, 8, 0, true},
             Case{"PixelFormat=-1,DVResolution=-1", 1, 6, 0, true},
             Case{"PixelFormat=x,DVResolution=2.0,VCapModeWidth=12a", 1, 6, 0, true},
             Case{"wantbitmaps=0 VCapModeWidth=320", 1, 6, 320, false},
             Case{"WantBitmaps=2,WantBitmaps=0", 1, 6, 0, true},
             Case{"WantBitmaps=-1", 1, 6, 0, false},
             Case{"WantBitmaps=yes", 1, 6, 0, true},
         }) {
        SCOPED_TRACE(k.line);
        const TGraphConfig c = ReadGraphConfig(k.line);
        EXPECT_EQ(c.DVResolution, k.dv);
        EXPECT_EQ(c.PixelFormat, k.pixel);
        EXPECT_EQ(c.VCapModeWidth, k.width);
        EXPECT_EQ(c.WantBitmaps, k.bitmaps);
    }
    // An unquoted blank ends an item: the rest of the name is an item of its own.
    EXPECT_EQ(ReadGraphConfig("VCapSource=USB Camera").VCapSource, "USB");
    EXPECT_EQ(ReadGraphConfig("\"VCapSource=USB Camera\"").VCapSource, "USB Camera");
}

TEST(CamConfig, ListTextQuotesWhatWouldSplit) {
    const std::vector<std::string> items = {"a", "b c", "d,e", "f\"g", "", "h\ti"};
    // Items holding a blank, comma, quote or tab are quoted, with inner quotes doubled. An empty
    // item leaves nothing between two commas.
    EXPECT_EQ(JoinListText(items), "a,\"b c\",\"d,e\",\"f\"\"g\",,\"h\ti\"");
    EXPECT_EQ(SplitListText(JoinListText(items)), items);
    // Outside quotes, blanks and commas split items and are dropped. A quote with no closing quote
    // runs to the end of the text.
    EXPECT_EQ(SplitListText("  x ,y z,\"w"), (std::vector<std::string>{"x", "y", "z", "w"}));
    EXPECT_TRUE(SplitListText("").empty());
}

TEST(CamConfig, HexDigitsReadAsTheFileRulesSay) {
    EXPECT_EQ(BytesFromHex("0001FEff"), std::string("\x00\x01\xFE\xFF", 4));
    // With an odd count of digits, the first digit forms a byte alone, as if led by a 0.
    EXPECT_EQ(BytesFromHex("ABC"), std::string("\x0A\xBC", 2));  // odd: a leading 0
    // Six digits still give three bytes. From the bad digit "G" on, every byte is zero.
    EXPECT_EQ(BytesFromHex("12G456"), std::string("\x12\x00\x00", 3));
    EXPECT_EQ(BytesFromHex(""), "");
    // A short subtype has its missing bytes zero; a bad digit zeroes the rest.
    MediaSubtype expected{};
    expected[0] = 0x59;
    expected[1] = 0x55;
    // "5955" fills only bytes 0 and 1, and the other 14 bytes stay zero. "Z9" zeroes its byte, so
    // the second case gives the same result.
    EXPECT_EQ(ReadGraphConfig("VCapModeMediaSubType=5955").VCapModeMediaSubType, expected);
    EXPECT_EQ(ReadGraphConfig("VCapModeMediaSubType=5955Z9").VCapModeMediaSubType, expected);
    EXPECT_EQ(ReadGraphConfig("VCapModeMediaSubType=").VCapModeMediaSubType, MediaSubtype{});
}

TEST(CamConfig, DeviceNamesAreTrimmedNumberedAndNeverEmpty) {
    // Blank names are left out, and display names are trimmed. A friendly name seen again gets
    // "(2)", "(3)" and so on after its trimmed form. The blank entry's removal is why names[2] is
    // the second " Cam ".
    const auto names = CapDeviceNames({" Cam ", "Cam", "  ", " Cam ", "Other", " Cam "});
    std::vector<std::string> shown;
    for (const auto& n : names) shown.push_back(n.displayName);
    // The friendly name as reported is what counts as the same: " Cam " and "Cam" differ.
    EXPECT_EQ(shown, (std::vector<std::string>{"Cam", "Cam", "Cam (2)", "Other", "Cam (3)"}));
    EXPECT_EQ(names[2].friendlyName, " Cam ");
}

}  // namespace
}  // namespace tarnix
