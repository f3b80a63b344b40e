// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/pub.h"
#include "unit/core/WireText.h"

namespace tarnix {
namespace {

using test::W;

// Checks the command codec. BuildCommand and AppendCommand write a name and its fields.
// SplitCommand takes one command off the front of a buffer, and SplitCommandAt walks a fixed text
// by position with the same results. Command gives bounded field access. The split cases seed
// stale data first to show that every call resets the name, fields and fieldCount. The escape,
// StripMarkBytes and SafeStrToInt cases pin edge inputs: adjacent marks, cut sequences, counts
// above a thousand and non-digit text. Bytes turns a list of byte values into a string.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

TEST(BuildCommand, GetGroupsIsSeventeenBytes) {
    const std::string expected = Bytes({0x9A, 0x47, 0x65, 0x74, 0x47, 0x72, 0x6F, 0x75, 0x70, 0x73,
                                        0x9C, 0x61, 0x6C, 0x69, 0x63, 0x65, 0x9C});
    EXPECT_EQ(BuildCommand("GetGroups", {"alice"}), expected);

    std::string two = BuildCommand("SetMic", {"room", "1"});
    // AppendCommand with an empty field list still writes the name after the first command.
    AppendCommand(two, "MicON", {});
    EXPECT_EQ(two, W("^SetMic|room|1|^MicON|"));
    EXPECT_EQ(BuildCommand("X", {"", ""}), W("^X|||"));
}

TEST(SplitCommand, TakesCommandsOneByOneFromBuffer) {
    std::string buffer =
        Bytes({0x9A, 0x70, 0x9C, 0x61, 0x6C, 0x69, 0x63, 0x65, 0x9C, 0x9A, 0x53, 0x79,
               0x73, 0x4D, 0x73, 0x67, 0x9C, 0x48, 0x65, 0x6C, 0x6C, 0x6F, 0x9C});
    std::string name;
    CommandFields fields;
    ASSERT_TRUE(SplitCommand(buffer, name, fields));
    EXPECT_EQ(name, "p");
    EXPECT_EQ(fields[0], "alice");
    EXPECT_EQ(buffer, W("^SysMsg|Hello|"));

    ASSERT_TRUE(SplitCommand(buffer, name, fields));
    EXPECT_EQ(name, "SysMsg");
    EXPECT_EQ(fields[0], "Hello");
    EXPECT_EQ(fields[1], "");  // not left over from the first command
    EXPECT_TRUE(buffer.empty());

    // On an empty buffer the call returns false and clears name, so a loop running until false
    // sees no stale name.
    EXPECT_FALSE(SplitCommand(buffer, name, fields));
    EXPECT_EQ(name, "");
}

struct SplitCase {
    const char* what;
    std::string text;
    bool found;
    std::string name;
    std::vector<std::string> fields;  // expected fields 1..n; the rest must be empty
    std::string left;                 // buffer after the call
};

TEST(SplitCommand, Walk) {
    // 53 numbered fields run past the field limit; only the first 51 are expected back.
    const std::string fiftyThree = [] {
        std::string t = W("^Many|");
        for (int i = 1; i <= 53; ++i) t += std::to_string(i) + W("|");
        return t;
    }();
    std::vector<std::string> fiftyOne;
    for (int i = 1; i <= 51; ++i) fiftyOne.push_back(std::to_string(i));

    const SplitCase cases[] = {
        {"no start byte is used up", W("abc|def"), false, "", {}, ""},
        {"empty buffer", "", false, "", {}, ""},
        {"no trailing separator keeps last field", W("^Cmd|a|b"), true, "Cmd", {"a", "b"}, ""},
        {"name only", W("^Ping"), true, "Ping", {}, ""},
        {"empty fields", W("^Cmd||x|"), true, "Cmd", {"", "x"}, ""},
        {"one empty field", W("^Cmd||"), true, "Cmd", {""}, ""},
        {"no fields", W("^Cmd|"), true, "Cmd", {}, ""},
        {"bytes ahead of the start are dropped", W("junk^Cmd|a|"), true, "Cmd", {"a"}, ""},
        {"separator ahead of the start shifts nothing", W("|junk|^Cmd|a|"), true, "Cmd", {"a"}, ""},
        {"typed start byte splits the command",
         W("^Msg|hi^there|"),
         true,
         "Msg",
         {"hi"},
         W("^there|")},
        {"fields beyond 51 are dropped", fiftyThree, true, "Many", fiftyOne, ""},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string buffer = c.text;
        Command command;
        // Stale name, field 5 and fieldCount 7 are seeded so each case also proves SplitCommand
        // clears what it does not set.
        command.name = "stale";
        command.fields[5] = "stale";
        command.fieldCount = 7;
        EXPECT_EQ(SplitCommand(buffer, command), c.found);
        EXPECT_EQ(command.name, c.name);
        EXPECT_EQ(command.fieldCount, static_cast<int>(c.fields.size()));
        // Every slot up to MaxCommandFields is checked, so fields past the expected list must read
        // empty and not merely go uncounted.
        for (int i = 1; i <= MaxCommandFields; ++i) {
            const std::string want =
                static_cast<std::size_t>(i) <= c.fields.size() ? c.fields[i - 1] : "";
            EXPECT_EQ(command.Field(i), want) << "field " << i;
        }
        EXPECT_EQ(buffer, c.left);
    }
}

TEST(SplitCommandAt, WalksLargeTextInOnePassLikeTheBufferForm) {
    std::string text = "lead";
    // 500 commands after leading junk, plus one last command without a closing separator: 501
    // commands in all.
    for (int i = 0; i < 500; ++i) AppendCommand(text, "C" + std::to_string(i), {"a", "b"});
    text += W("^Last|tail");

    std::string buffer = text;
    std::size_t pos = 0;
    Command viaPos;
    Command viaBuffer;
    int count = 0;
    while (SplitCommandAt(text, pos, viaPos)) {
        ASSERT_TRUE(SplitCommand(buffer, viaBuffer));
        EXPECT_EQ(viaPos.name, viaBuffer.name);
        EXPECT_EQ(viaPos.fields, viaBuffer.fields);
        // After each step the unread tail of text must equal what the buffer form has left, so pos
        // moves exactly as the buffer shrinks.
        EXPECT_EQ(text.substr(pos), buffer);
        ++count;
    }
    EXPECT_EQ(count, 501);
    EXPECT_EQ(viaBuffer.name, "Last");
    EXPECT_EQ(viaBuffer.Field(1), "tail");
    // The last command has no closing separator, yet pos ends at text.size(), so its tail field is
    // consumed.
    EXPECT_EQ(pos, text.size());
    EXPECT_FALSE(SplitCommand(buffer, viaBuffer));
}

TEST(Command, FieldAccessOutsideRangeReadsEmpty) {
    std::string buffer = BuildCommand("RLogin", {"0012", "-5", "x"});
    Command command;
    ASSERT_TRUE(SplitCommand(buffer, command));
    // "0012" reads as 12 and "-5" as 0, matching the SafeStrToInt cases below.
    EXPECT_EQ(command.IntField(1), 12);
    EXPECT_EQ(command.IntField(2), 0);
    // Index 0, negative indexes and indexes past the fields or past MaxCommandFields read empty
    // instead of failing.
    EXPECT_EQ(command.Field(0), "");
    EXPECT_EQ(command.Field(52), "");
    EXPECT_EQ(command.Field(-1), "");
    EXPECT_EQ(command.IntField(40), 0);
    command.Clear();
    EXPECT_EQ(command.name, "");
    EXPECT_EQ(command.Field(3), "");
}

TEST(BinaryField, EscapeAndUnescape) {
    const struct {
        const char* what;
        std::string data;
        std::string escaped;
    } cases[] = {
        {"plain", "abc", "abc"},
        {"start byte", W("a^b"), W("a{A9}{AE}{B1}{B5}b")},
        {"separator", W("|"), W("{A7}{A4}{B0}{AC}")},
        {"both, adjacent", W("^|^"), W("{A9}{AE}{B1}{B5}{A7}{A4}{B0}{AC}{A9}{AE}{B1}{B5}")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EscapeBinaryField(c.data), c.escaped);
        EXPECT_EQ(UnescapeBinaryField(c.escaped), c.data);
        // The escaped form must hold neither of the two bytes W("^|") yields, so an escaped field
        // cannot split a command.
        EXPECT_EQ(EscapeBinaryField(c.data).find_first_of(W("^|")), std::string::npos);
    }

    // Every byte value survives the round trip.
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // Doubling the range puts byte 255 next to byte 0, so sequences across the seam are covered
    // too.
    EXPECT_EQ(UnescapeBinaryField(EscapeBinaryField(all + all)), all + all);
}

TEST(BinaryField, SequencesAlreadyInDataComeOutAsMarkBytes) {
    // The codec is not injective: data holding a stand-in sequence is changed by the trip.
    EXPECT_EQ(UnescapeBinaryField(W("x{A9}{AE}{B1}{B5}y{A7}{A4}{B0}{AC}")), W("x^y|"));
    EXPECT_EQ(UnescapeBinaryField(W("{A9}{AE}{B1}")), W("{A9}{AE}{B1}"));  // cut: stays
    // Decoding scans left to right: the first lone byte starts no full sequence and stays, the
    // complete sequence after it is decoded, and the trailing byte stays.
    EXPECT_EQ(UnescapeBinaryField(W("{A9}{A9}{AE}{B1}{B5}{B5}")), W("{A9}^{B5}"));
}

TEST(StripMarkBytes, DeletesAtMostThousandOfEachKind) {
    EXPECT_EQ(StripMarkBytes(W("a{AE}b{A9}c^d|")), W("abc^d|"));
    // 1005 of one mark byte: the first thousand go and five stay.
    EXPECT_EQ(StripMarkBytes(std::string(1005, '\xAE')), std::string(5, '\xAE'));

    const std::string mixed = std::string(1002, '\xA9') + "x" + std::string(1001, '\xAE');
    // The thousand limit is counted per kind: 1002 of one kind leave two, and 1001 of the other
    // leave one.
    EXPECT_EQ(StripMarkBytes(mixed), W("{A9}{A9}x{AE}"));
}

TEST(SafeStrToInt, DigitsOnlyAtMostNine) {
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {"0012", 12},     {"1234567890", 0}, {"-5", 0},  {"", 0},    {"999999999", 999999999},
        {"0", 0},         {"+5", 0},         {"12a", 0}, {" 12", 0}, {"0x1F", 0},
        {"000000001", 1},
    };
    // Only up to nine plain digits parse; ten digits, signs, blanks, hex, trailing letters and
    // empty text all give 0.
    for (const auto& c : cases) EXPECT_EQ(SafeStrToInt(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tarnix
