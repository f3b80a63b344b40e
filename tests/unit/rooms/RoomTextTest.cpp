// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "rooms/RoomText.h"
#include "unit/storage/TempProgramDir.h"

namespace tarnix {
namespace {

// In the expected results, 0x1A becomes a space and a lone angle bracket is dropped, while long
// runs leave some "&lt " or "&gt " entities in the counts listed. A link ending ".GIF" becomes an
// img tag, while ".png" and mailto become anchors. nullopt means nothing is left to send.
TEST(PrepareRoomTextTest, EscapesLinksAndCutsTrailingBreaks) {
    std::string fiftyLt;
    for (int i = 0; i < 50; ++i) fiftyLt += "&lt ";
    const struct {
        std::string typed;
        std::optional<std::string> expected;
    } cases[] = {
        {"a\x1A"
         "b",
         "a b"},
        {"a<b", "ab"},
        {std::string(150, '<'), fiftyLt},
        {"x" + std::string(101, '>') + std::string(102, '<'), "x&gt &lt &lt "},
        {"see http://x/a.GIF now", "see <img src=\"http://x/a.GIF\"> now"},
        {"see http://x/a.png now", "see <a href=\"http://x/a.png\">http://x/a.png</a> now"},
        {"mail mailto:a@b.c", "mail <a href=\"mailto:a@b.c\">mailto:a@b.c</a>"},
        // Only pairs ending in a carriage return and one more character go.
        {"hi\r\n\r\n\r\n", "hi"},
        {"hi\r\n there", "hi\r\n there"},
        {"hi\n", "hi\n"},
        {"hi\n\n", "hi\n\n"},
        {"hi\r", "hi\r"},
        {"hi\rx", "hi"},
        {"\rx", ""},
        {"\r\n", std::nullopt},  // StripAngles already takes a final line break
        {"", std::nullopt},
        {"<<>>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PrepareRoomText(c.typed), c.expected);
    }
    // Overlong input is cut to exactly MaxMessageChars rather than refused.
    EXPECT_EQ(PrepareRoomText(std::string(60000, 'z'))->size(), MaxMessageChars);
}

// The header always shows the sender's colour and name at size 3 in bold. Then bold wraps italic,
// which wraps a font tag carrying the style's size and its colour as uppercase #RRGGBB. CRLF
// becomes <br>, and empty text still gets every tag.
TEST(RoomTextHtmlTest, HeaderThenStyledText) {
    const WinColor red = RgbColor(255, 0, 0);
    const std::string header = "<font size=\"3\" color=\"#00FF00\"><b>ann: </b></font>";
    const struct {
        OutgoingStyle style;
        std::string text;
        std::string body;
    } cases[] = {
        {{true, false, 2, red}, "hi", "<b><font size=\"2\" color=\"#FF0000\">hi</font></b>"},
        {{false, true, 7, 0}, "a\r\nb", "<i><font size=\"7\" color=\"#000000\">a<br>b</font></i>"},
        {{true, true, 1, RgbColor(1, 2, 3)},
         "",
         "<b><i><font size=\"1\" color=\"#010203\"></font></i></b>"},
        {{false, false, 4, 0}, "x", "<font size=\"4\" color=\"#000000\">x</font>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(RoomTextHtml(c.text, "#00FF00", "ann", c.style), header + c.body);
    }
}

// HasRoomTextHeader only accepts a line that starts with the header for exactly that name. Text
// before it, a colour that is not six hex digits, a named colour or different markup all fail,
// while lowercase hex passes.
TEST(RoomTextHtmlTest, HeaderNamesTheSender) {
    const std::string line = RoomTextHtml("hi", "#0A0B0C", "alice", OutgoingStyle{});
    EXPECT_TRUE(HasRoomTextHeader(line, "alice"));
    EXPECT_FALSE(HasRoomTextHeader(line, "bob"));
    EXPECT_FALSE(HasRoomTextHeader(line, "ali"));
    EXPECT_FALSE(HasRoomTextHeader(line, "alice2"));
    EXPECT_TRUE(HasRoomTextHeader(RoomTextHeader("#abcdef", "alice"), "alice"));
    const std::string forged[] = {
        "hi " + line,
        RoomTextHeader("#00FF0", "alice") + "x",
        RoomTextHeader("#00FF0G", "alice") + "x",
        RoomTextHeader("red", "alice") + "x",
        "<font size=\"3\" color=\"#000000\"><b>alice</b></font>: hi",
        "<font size=\"3\" color=\"#000000\"><b>alice: </b>",
    };
    for (const std::string& html : forged) {
        SCOPED_TRACE(html);
        EXPECT_FALSE(HasRoomTextHeader(html, "alice"));
    }
}

// The expected values agree with rounding (max + min of the channels) times 240 over 510. For pale
// yellow that is (447 × 240 + 255) / 510 = 210.
TEST(NameColorTest, LightnessOnTheZeroTo240Scale) {
    EXPECT_EQ(Lightness(RgbColor(255, 255, 255)), 240);
    EXPECT_EQ(Lightness(RgbColor(0, 0, 0)), 0);
    EXPECT_EQ(Lightness(RgbColor(255, 0, 0)), 120);
    EXPECT_EQ(Lightness(RgbColor(255, 255, 192)), 210);
    EXPECT_EQ(Lightness(RgbColor(128, 128, 128)), 120);
    EXPECT_EQ(Lightness(RgbColor(0, 0, 1)), 0);  // 240 + 255 < 510
    EXPECT_EQ(Lightness(RgbColor(0, 0, 2)), 1);
}

// A choice whose lightness is too near the background's is replaced by black or white. On white,
// 190 is the first lightness to turn. On black, 38 turns and 56 is kept. On gray (120), darker
// turns black, lighter turns white, and 240 is far enough to keep.
TEST(NameColorTest, ChoicesTooCloseToTheBackgroundTurnBlackOrWhite) {
    const WinColor black = RgbColor(0, 0, 0);
    const WinColor white = RgbColor(255, 255, 255);
    const WinColor gray = RgbColor(128, 128, 128);  // lightness 120
    const WinColor paleYellow = RgbColor(255, 255, 192);
    const struct {
        WinColor background;
        WinColor choice;
        WinColor expected;
    } cases[] = {
        {white, paleYellow, black},
        {white, RgbColor(202, 202, 202), black},  // lightness 190, the first to turn
        {white, RgbColor(201, 201, 201), RgbColor(201, 201, 201)},  // lightness 189
        {white, white, black},
        {white, RgbColor(255, 0, 0), RgbColor(255, 0, 0)},
        {black, RgbColor(0, 0, 80), white},                 // lightness 38
        {black, RgbColor(120, 0, 0), RgbColor(120, 0, 0)},  // lightness 56
        {black, black, white},
        {gray, RgbColor(100, 100, 100), black},  // 26 darker
        {gray, RgbColor(150, 150, 150), white},  // 21 lighter
        {gray, gray, white},                     // both rules fire; the second wins
        {gray, RgbColor(240, 240, 240), RgbColor(240, 240, 240)},
        {RgbColor(220, 220, 220), RgbColor(230, 230, 230), black},  // light view, a bit lighter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(NameColorText(c.background) + " " + NameColorText(c.choice));
        EXPECT_EQ(ReadableNameColor(c.choice, c.background), c.expected);
    }
    // NameColorText writes uppercase hex in red, green, blue order.
    EXPECT_EQ(NameColorText(RgbColor(0xAB, 0x01, 0xEF)), "#AB01EF");
}

// The five fields are written one after another, the first over two bytes, then the seven
// characters of the colour. That makes the twelve bytes, and the default style survives the round
// trip as well.
TEST(ChatColorFileTest, TwelveBytesRoundTrip) {
    const ChatTextStyle style{15, false, true, 6, "#12AB0F"};
    const std::string bytes = ChatColorFileBytes(style);
    EXPECT_EQ(bytes, std::string("\x00\x0F\x00\x01\x06#12AB0F", 12));
    EXPECT_EQ(ParseChatColorFile(bytes), style);
    EXPECT_EQ(ParseChatColorFile(ChatColorFileBytes(ChatTextStyle{})), ChatTextStyle{});
}

TEST(ChatColorFileTest, DamagedFilesKeepDefaults) {
    // Empty or short input gives nullopt, leaving the caller's defaults untouched.
    EXPECT_EQ(ParseChatColorFile(""), std::nullopt);
    EXPECT_EQ(ParseChatColorFile(std::string("\x00\x01\x01\x00\x02#00000", 11)), std::nullopt);

    // Out-of-range indexes and a name colour that is no colour fall back field by field.
    const auto bad = ParseChatColorFile(std::string("\x07\x10\x02\x00\x07#00ZZ00", 12));
    ASSERT_TRUE(bad);
    EXPECT_EQ(*bad, (ChatTextStyle{0, true, false, 1, "#000000"}));

    // A lowercase colour is uppercased, and bytes after the twelfth are ignored.
    const auto lower = ParseChatColorFile(std::string("\x00\x03\x00\x00\x00#abcdef trailing", 21));
    ASSERT_TRUE(lower);
    EXPECT_EQ(*lower, (ChatTextStyle{3, false, false, 0, "#ABCDEF"}));
}

// Entry i is RgbColor(i, 0x80, 0xFF - i). Its line holds blue, green and red, so entry 0 writes
// "ColorA=FF8000".
TEST(CustomColorFileTest, SixteenLinesRoundTripAndDamagedLinesAreSkipped) {
    CustomColors colors;
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = RgbColor(static_cast<int>(i), 0x80, 0xFF - static_cast<int>(i));
    const std::string text = CustomColorsText(colors);
    EXPECT_TRUE(text.starts_with("ColorA=FF8000\r\nColorB=FE8001\r\n"));
    EXPECT_TRUE(text.ends_with("ColorP=F0800F\r\n"));
    EXPECT_EQ(ParseCustomColors(text), colors);

    // Lines with a bare LF and a last line with no break are read. ColorQ, bad hex, an empty value
    // and noise are skipped, and unnamed entries stay white.
    const CustomColors parsed = ParseCustomColors(
        "ColorC=0000ff\nColorQ=123456\nColorD=12345G\nColorE=\nnoise\n"
        "ColorA=00FF00");
    const WinColor white = RgbColor(255, 255, 255);
    EXPECT_EQ(parsed[0], RgbColor(0, 255, 0));
    EXPECT_EQ(parsed[1], white);
    EXPECT_EQ(parsed[2], RgbColor(255, 0, 0));  // the value is BBGGRR, as Windows keeps it
    EXPECT_EQ(parsed[3], white);
    EXPECT_EQ(parsed[4], white);
}

class ChatColorFileOnDiskTest : public testing::TempProgramDir {};

TEST_F(ChatColorFileOnDiskTest, SavedStyleLoadsBack) {
    const std::filesystem::path file = At("Data/chatcolor.dat");
    // A file that does not exist yet loads as nullopt.
    EXPECT_EQ(LoadChatColorFile(file), std::nullopt);
    const ChatTextStyle style{9, true, true, 3, "#FF8000"};
    ASSERT_TRUE(SaveChatColorFile(file, style));
    // Saving writes exactly ChatColorFileSize bytes.
    EXPECT_EQ(Get("Data/chatcolor.dat").size(), ChatColorFileSize);
    EXPECT_EQ(LoadChatColorFile(file), style);
}

}  // namespace
}  // namespace tarnix
