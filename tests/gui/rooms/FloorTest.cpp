// SPDX-License-Identifier: MIT
// The floor rules and restrictions on a member list, as tables: a list written as names in
// display order ("m*" holds the microphone, "h^" has a hand up), an operation, and the list,
// talk button and commands after it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "protocol/pub.h"
#include "rooms/Floor.h"
#include "rooms/MemberModel.h"

namespace tarnix {
namespace {

// Splits on whitespace; trailing '*' and '^' may be stacked in any order and are stripped into
// hasMic and handRaised. Every member starts with user type "0" and rights "0000", and rows are
// added in the written order.
void Fill(MemberModel& model, const std::string& rows) {
    std::istringstream in(rows);
    for (std::string word; in >> word;) {
        MemberRow m{.nickname = word, .userType = "0", .rights = "0000"};
        while (!m.nickname.empty() && (m.nickname.back() == '*' || m.nickname.back() == '^')) {
            (m.nickname.back() == '*' ? m.hasMic : m.handRaised) = true;
            m.nickname.pop_back();
        }
        model.AddMember(m);
    }
}

// Writes the listed rows back in the same notation, '*' always before '^', so the result compares
// directly with a case's expected list.
std::string Rows(const MemberModel& model) {
    std::string out;
    for (int i = 0; i < model.ListedCount(); ++i) {
        const MemberRow* m = model.RowAt(i);
        if (!out.empty()) out += ' ';
        out += m->nickname + (m->hasMic ? "*" : "") + (m->handRaised ? "^" : "");
    }
    return out;
}

// "SetMic me, MicON me" for the commands of a step.
std::string Sent(const FloorStep& step) {
    // Walks step.send with SplitCommandAt, which advances pos, and keeps each command's name and
    // first field; a step with no commands gives an empty string.
    std::string out;
    std::size_t pos = 0;
    for (Command c; SplitCommandAt(step.send, pos, c);)
        out += (out.empty() ? "" : ", ") + c.name + " " + c.fields.at(0);
    return out;
}

enum class Op { Hand, Grant, Revoke };

// One table row: voice type, list before, operation and its target, whether the own user sends and
// holds the mic, then the list, commands, talk state and own mic state expected after.
struct Case {
    const char* what;
    std::string voiceType;
    std::string before;
    Op op;
    std::string who;
    // Also used as the starting talkEnabled.
    bool sending = false;
    bool ownMicHeld = false;
    // after
    std::string after;
    std::string sent;
    bool talkEnabled = false;
    bool ownMicHeldAfter = false;
};

class FloorOperations : public ::testing::TestWithParam<Case> {};

TEST_P(FloorOperations, ChangeListTalkButtonAndSend) {
    const Case& c = GetParam();
    MemberModel model;
    Fill(model, c.before);
    FloorState floor{.ownName = "me",
                     .room = "Lobby",
                     .group = "General",
                     .voiceType = c.voiceType,
                     .talkEnabled = c.sending,
                     .sending = c.sending,
                     .ownMicHeld = c.ownMicHeld};
    FloorStep step;
    switch (c.op) {
        case Op::Hand:
            step = ToggleHand(model, floor, c.who);
            break;
        case Op::Grant:
            step = GrantMic(model, floor, c.who);
            break;
        case Op::Revoke:
            step = RevokeMic(model, floor, c.who);
            break;
    }
    EXPECT_EQ(Rows(model), c.after);
    EXPECT_EQ(Sent(step), c.sent);
    EXPECT_EQ(floor.talkEnabled, c.talkEnabled);
    EXPECT_EQ(floor.ownMicHeld, c.ownMicHeldAfter);
    // Capture must stop exactly when the user was sending before the step and no longer is after
    // it.
    EXPECT_EQ(step.captureStops, c.sending && !floor.sending);
    // The model's hand count must match the '^' marks of the expected list, so the count stays in
    // step with the rows.
    EXPECT_EQ(model.HandCount(), static_cast<int>(std::count(c.after.begin(), c.after.end(), '^')));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Floor, FloorOperations, ::testing::Values(
    Case{"auto voice, free floor: the own echo takes the floor, no hand shown",
         "3", "a me b", Op::Hand, "me", false, false, "a me b", "SetMic me"},
    Case{"auto voice, a hand waits: the own hand queues behind it",
         "3", "a^ b me", Op::Hand, "me", false, false, "a^ me^ b", ""},
    Case{"another member's echo in auto voice is a plain hand",
         "3", "a b", Op::Hand, "b", false, false, "b^ a", ""},
    Case{"no hands, a holder: the hand goes right after him",
         "1", "m* x y", Op::Hand, "y", false, false, "m* y^ x", ""},
    Case{"holder, hand, one more: the hand position is the end of the list",
         "1", "m* h^ x", Op::Hand, "x", false, false, "m* h^ x^", ""},
    Case{"the hand position is after the last hand",
         "1", "m* h^ x y", Op::Hand, "y", false, false, "m* h^ y^ x", ""},
    Case{"a lowered hand goes to the end",
         "1", "m* h^ g^ x", Op::Hand, "h", false, false, "m* g^ x h", ""},
    Case{"an unknown member changes nothing",
         "1", "m* h^", Op::Hand, "zed", false, false, "m* h^", ""},
    Case{"free voice: someone else takes the mic, own talk disabled",
         "1", "a b me", Op::Grant, "b", false, false, "b* a me", ""},
    Case{"someone else takes the mic while the own user talks: the stop sends DelMic",
         "1", "me* a", Op::Grant, "a", true, true, "a* me", "DelMic me", false, true},
    Case{"the own user gets the mic: talk enabled, hand down, first row",
         "2", "m* h^ me^", Op::Grant, "me", false, false, "me* m h^", "", true, true},
    Case{"free voice: another holder lets go, own talk enabled again",
         "1", "m* me", Op::Revoke, "m", false, false, "me m", "", true},
    Case{"auto voice: the next in line is someone else, nothing sent; a released row before the last row goes after it",
         "3", "a* b^ me^ x", Op::Revoke, "a", false, false, "b^ me^ x a", ""},
    Case{"auto voice: the own user heads the line and takes the floor",
         "3", "b* me^ x", Op::Revoke, "b", false, false, "me^ x b", "SetMic me"},
    Case{"admin voice: the own mic taken while talking stops and disables talk",
         "2", "me* h^ x", Op::Revoke, "me", true, true, "h^ x me", "DelMic me", false, false},
    Case{"free voice: the own mic given back keeps talk enabled",
         "1", "me* x", Op::Revoke, "me", false, true, "x me", "", false, false},
    Case{"a member not listed: the talk rules still apply",
         "1", "a me", Op::Revoke, "ghost", false, false, "a me", "", true}),
    [](const auto& param) { return "Case" + std::to_string(param.index); });
// clang-format on

TEST(FloorRules, ClearHandsKeepsTheOrder) {
    MemberModel model;
    Fill(model, "m* h^ g^ x");
    // Hands go down but no row moves, unlike a single lowered hand, which goes to the end.
    ClearHands(model);
    EXPECT_EQ(Rows(model), "m* h g x");
    EXPECT_EQ(model.HandCount(), 0);
}

TEST(FloorRules, VoiceTypeSetsTalkAndCaptions) {
    MemberModel held;
    Fill(held, "m* me");
    MemberModel free;
    Fill(free, "a me");
    // Each row: voice type, model, own mic and talk state before, expected menu caption, expected
    // line, talk state after.
    struct Row {
        const char* type;
        const MemberModel* model;
        bool ownMicHeld, talkBefore;
        const char* item;
        const char* line;  // nullptr: unchanged
        bool talkAfter;
    } rows[] = {
        {"1", &free, false, false, "Voice type \"Free voice\"", "Voice type: \"Free voice\"", true},
        {"1", &held, false, true, "Voice type \"Free voice\"", "Voice type: \"Free voice\"", false},
        {"2", &free, false, true, "Voice type \"Admin voice\"",
         "Voice type: \"Admin controlled voice\"", false},
        {"3", &free, false, true, "Voice type \"Auto voice\"", "Voice type: \"Auto voice\"", false},
        {"2", &held, true, true, "Voice type \"Admin voice\"", nullptr, true},
    };
    // Free voice enables talk only when no one else holds the mic; admin and auto voice disable it
    // unless the own user holds the mic, and then no line is given.
    for (const Row& r : rows) {
        FloorState floor{.ownName = "me", .talkEnabled = r.talkBefore, .ownMicHeld = r.ownMicHeld};
        const auto look = SetVoiceType(*r.model, floor, r.type);
        ASSERT_TRUE(look) << r.type;
        EXPECT_EQ(look->itemCaption, r.item);
        EXPECT_EQ(look->line.has_value(), r.line != nullptr) << r.type;
        if (r.line && look->line) {
            EXPECT_EQ(*look->line, r.line);
        }
        EXPECT_EQ(floor.talkEnabled, r.talkAfter) << r.type << " held " << r.ownMicHeld;
        EXPECT_EQ(floor.voiceType, r.type);
    }
    FloorState floor{.voiceType = "2", .talkEnabled = true};
    // An unknown voice type returns nothing and leaves voice type and talk as they were.
    EXPECT_FALSE(SetVoiceType(free, floor, "4"));
    EXPECT_EQ(floor.voiceType, "2");
    EXPECT_TRUE(floor.talkEnabled);
}

TEST(FloorRules, TalkButtonStartsWithSetMicAndMicOnExceptInAutoVoice) {
    FloorState floor{.ownName = "me", .room = "Lobby", .group = "General", .voiceType = "1"};
    // Without leave to talk the button does nothing: an empty step and no state change.
    EXPECT_EQ(TalkButtonAction(floor, /*mayTalk=*/false), FloorStep{});
    FloorStep start = TalkButtonAction(floor, true);
    // In free voice, starting sends SetMic and MicON and starts capture; the next press stops it
    // with DelMic.
    EXPECT_EQ(Sent(start), "SetMic me, MicON me");
    EXPECT_TRUE(start.captureStarts && floor.sending);
    FloorStep stop = TalkButtonAction(floor, true);
    EXPECT_EQ(Sent(stop), "DelMic me");
    EXPECT_TRUE(stop.captureStops && !floor.sending);

    floor.voiceType = "3";
    floor.talkEnabled = true;
    start = TalkButtonAction(floor, true);
    // In auto voice, starting sends no commands but still starts capture.
    EXPECT_EQ(Sent(start), "");
    EXPECT_TRUE(start.captureStarts);
    TalkButtonAction(floor, true);
    EXPECT_FALSE(floor.talkEnabled);  // stopping in auto or admin voice disables talk
}

TEST(RightsRules, SinglePositionAndDoubleClickStrings) {
    struct Row {
        const char* rights;
        int position;
        bool on;
        const char* sent;
    } rows[] = {
        {"", 2, true, "0010"},    {"0100", 0, true, "1100"},  {"0100", 1, false, "0000"},
        {"x1?", 0, true, "1100"}, {"1111", 2, false, "1101"},
    };
    // Rights are four positions: shorter strings are padded with 0 and any character but '1' reads
    // as 0, e.g. "x1?" with position 0 on gives "1100".
    for (const Row& r : rows) EXPECT_EQ(RightsWith(r.rights, r.position, r.on), r.sent) << r.rights;
    EXPECT_EQ(ToggledAllRights("0001"), "0000");
    EXPECT_EQ(ToggledAllRights("1110"), "1111");
    // An empty string toggles to all four on.
    EXPECT_EQ(ToggledAllRights(""), "1111");
}

TEST(RightsRules, ARestrictionLowersTheHandAndSendsItBackInLine) {
    MemberModel model;
    Fill(model, "m* a^ b^ c^ x");
    // A restriction on a member with a hand up lowers the hand and moves the row to the end of the
    // list.
    ASSERT_TRUE(SetMemberRights(model, "a", "0100"));
    EXPECT_EQ(Rows(model), "m* b^ c^ x a");
    EXPECT_EQ(model.Find("a")->rights, "0100");
    // not all alone keeps the hand (the server takes it with a SetHand); the last hand,
    // once down, stays where it is.
    SetMemberRights(model, "b", "0001");
    EXPECT_EQ(Rows(model), "m* b^ c^ x a");
    // b's hand goes down and its row moves after c, the last raised hand; c, lowered next, stays
    // where it is.
    SetMemberRights(model, "b", "0010");
    SetMemberRights(model, "c", "1000");
    EXPECT_EQ(Rows(model), "m* c b x a");
    // A member who is not listed gives false.
    EXPECT_FALSE(SetMemberRights(model, "ghost", "1111"));
}

}  // namespace
}  // namespace tarnix
