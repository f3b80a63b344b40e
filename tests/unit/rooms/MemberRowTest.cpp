// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "rooms/MemberRow.h"

namespace tarnix {
namespace {

// Checks MemberRow, the room member record. MemberFromChatOnLine and MemberFromJoin build one from
// the fields of a server message, and MarksOf and NameLookOf turn it into the marks drawn left of
// the name and the look of the name itself. A flag counts only when its field is exactly "1", the
// restriction string is read by position, and the colour field is read as a decimal colour value.
TEST(MemberRowTest, ArrivalFromChatOnLine) {
    const MemberRow bob = MemberFromChatOnLine(
        {"bob", "Jazz", "1", "1", "0110", "1", "0", "16711680", "0", "1", "7"});
    EXPECT_EQ(bob.nickname, "bob");
    EXPECT_EQ(bob.userId, "7");
    EXPECT_EQ(bob.userType, "1");
    EXPECT_EQ(bob.rights, "0110");
    EXPECT_TRUE(bob.owner);
    EXPECT_TRUE(bob.handRaised);
    EXPECT_FALSE(bob.hasMic);
    EXPECT_TRUE(bob.videoOn);
    EXPECT_FALSE(bob.invisible);
    EXPECT_FALSE(bob.speaking);
    // 16711680 is 0xFF0000, and the check requires RgbColor(0, 0, 255) to give that same value.
    EXPECT_EQ(bob.color, RgbColor(0, 0, 255));
    // Restrictions are read by position from "0110": the second and third (no video and no voice)
    // are on, while the first and fourth are off.
    EXPECT_FALSE(bob.NoText());
    EXPECT_TRUE(bob.NoVideo());
    EXPECT_TRUE(bob.NoVoice());
    EXPECT_FALSE(bob.NotAll());

    // Flags are "1" or off; a short restriction string leaves the rest off; a bad colour is 0.
    const MemberRow eve =
        MemberFromChatOnLine({"eve", "Jazz", "yes", "0", "1", "", "1", "red", "1", "", ""});
    EXPECT_FALSE(eve.owner);
    EXPECT_TRUE(eve.hasMic);
    EXPECT_TRUE(eve.invisible);
    EXPECT_EQ(eve.color, 0u);
    // The restriction string "1" turns on only the first position, which is no text.
    EXPECT_TRUE(eve.NoText());
    EXPECT_FALSE(eve.NoVideo());
    EXPECT_FALSE(eve.NotAll());
}

TEST(MemberRowTest, OwnArrivalFromRJoinRoom) {
    // The nickname comes from the second argument, not from the fields, and the microphone, hand,
    // invisible and video flags all start off.
    const MemberRow me =
        MemberFromJoin({"Jazz", "1", "Music", "2", "1000", "x", "1", "255", "1", "3"}, "ann");
    EXPECT_EQ(me.nickname, "ann");
    EXPECT_EQ(me.userId, "3");
    EXPECT_EQ(me.userType, "2");
    EXPECT_EQ(me.rights, "1000");
    EXPECT_TRUE(me.owner);
    EXPECT_EQ(me.color, 255u);
    EXPECT_FALSE(me.hasMic || me.handRaised || me.invisible || me.videoOn);
}

TEST(MemberRowTest, OrdinaryMembers) {
    // userType "1" with nothing else set counts as ordinary. A microphone, a raised hand,
    // ownership, or type 2 or 3 each stop that.
    MemberRow plain{.userType = "1"};
    EXPECT_TRUE(IsOrdinaryMember(plain));
    for (auto change :
         {+[](MemberRow& m) { m.hasMic = true; }, +[](MemberRow& m) { m.handRaised = true; },
          +[](MemberRow& m) { m.owner = true; }, +[](MemberRow& m) { m.userType = "2"; },
          +[](MemberRow& m) { m.userType = "3"; }}) {
        MemberRow m = plain;
        change(m);
        EXPECT_FALSE(IsOrdinaryMember(m));
    }
}

TEST(MemberRowTest, MarksLeftOfTheName) {
    using T = MemberMarks::Text;
    using V = MemberMarks::Video;
    using A = MemberMarks::Voice;
    // The positions follow from the marks. voiceX is 9 without video and 18 with it. nameX is
    // voiceX + 1 with no voice mark, + 11 for the microphone, hand or no-voice mark, and + 17
    // while speaking, so speaking with video gives 18 + 17 = 35.
    const struct {
        const char* what;
        MemberRow row;
        T text;
        V video;
        A voice;
        int voiceX;
        int nameX;
    } cases[] = {
        {"nothing", {}, T::On, V::None, A::None, 9, 10},
        {"no text", {.rights = "1000"}, T::Off, V::None, A::None, 9, 10},
        {"not all alone keeps the dot", {.rights = "0001"}, T::On, V::None, A::None, 9, 10},
        {"video", {.videoOn = true}, T::On, V::On, A::None, 18, 19},
        {"no video wins over video",
         {.rights = "0100", .videoOn = true},
         T::Off,
         V::Off,
         A::None,
         18,
         19},
        {"no voice wins over the microphone",
         {.rights = "0010", .hasMic = true},
         T::Off,
         V::None,
         A::Off,
         9,
         20},
        {"microphone", {.hasMic = true}, T::On, V::None, A::On, 9, 20},
        {"speaking", {.hasMic = true, .speaking = true}, T::On, V::None, A::Speaking, 9, 26},
        {"speaking with video",
         {.hasMic = true, .videoOn = true, .speaking = true},
         T::On,
         V::On,
         A::Speaking,
         18,
         35},
        {"hand", {.handRaised = true}, T::On, V::None, A::Hand, 9, 20},
        {"microphone wins over the hand",
         {.hasMic = true, .handRaised = true},
         T::On,
         V::None,
         A::On,
         9,
         20},
    };
    // The text mark goes Off for rights "1000", "0100" and "0010" but stays On for "0001" alone.
    // No-video and no-voice win over the video and microphone marks, and the microphone wins over
    // the hand.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MemberMarks marks = MarksOf(c.row);
        EXPECT_EQ(marks.text, c.text);
        EXPECT_EQ(marks.video, c.video);
        EXPECT_EQ(marks.voice, c.voice);
        EXPECT_EQ(marks.voiceX, c.voiceX);
        EXPECT_EQ(marks.nameX, c.nameX);
    }
}

TEST(MemberRowTest, NameColoursByUserType) {
    const WinColor green = RgbColor(0, 128, 0);
    // With colour 0, type 1 falls back to blue and type 0 to black; otherwise types 0, 1 and an
    // empty type use the member's colour. Types 2 and 3 take fixed orange and red whatever the
    // colour, and type 4 is not drawn. The third value is set for owners and for types 2 and 3.
    const struct {
        std::string type;
        bool owner;
        WinColor color;
        MemberNameLook expected;
    } cases[] = {
        {"0", false, 0, {true, RgbColor(0, 0, 0), false}},
        {"0", true, green, {true, green, true}},
        {"", false, green, {true, green, false}},
        {"1", false, 0, {true, RgbColor(0, 0, 255), false}},
        {"1", true, green, {true, green, true}},
        {"2", false, green, {true, RgbColor(255, 117, 0), true}},
        {"3", false, green, {true, RgbColor(255, 0, 0), true}},
        {"4", true, green, {false, 0, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + (c.owner ? " owner" : ""));
        const MemberNameLook look =
            NameLookOf({.userType = c.type, .owner = c.owner, .color = c.color});
        EXPECT_EQ(look.drawn, c.expected.drawn);
        // Colour and the third value are compared only for names that are drawn.
        if (!look.drawn) continue;
        EXPECT_EQ(look.color, c.expected.color);
        EXPECT_EQ(look.at, c.expected.at);
    }
}

}  // namespace
}  // namespace tarnix
