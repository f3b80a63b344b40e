// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rooms/RoomDirectory.h"

namespace tarnix {
namespace {

// The expected results accept names of 1 to 32 bytes, including other 8-bit letters. They refuse
// the empty name, tab, NUL, DEL and the listed high bytes. They refuse "NO" and "ALL" in any
// letter case, but only as the whole name, so "NOT" and "ALL " with its trailing space pass.
TEST(RoomNameTest, LengthBytesAndSentinels) {
    const struct {
        std::string name;
        bool valid;
    } cases[] = {
        {"Jazz", true},
        {"a", true},
        {std::string(32, 'x'), true},
        {"caf\xE9 & friends", true},  // other 8-bit letters are fine
        {"", false},
        {std::string(33, 'x'), false},
        {"tab\there", false},
        {"nul" + std::string(1, '\0'), false},
        {"del\x7F", false},
        {"mark\x9A", false},
        {"sep\x9C", false},
        {"esc\xA9", false},
        {"esc\xAE", false},
        {"NO", false},
        {"No", false},
        {"ALL", false},
        {"all", false},
        {"NOT", true},
        {"ALL ", true},
    };
    for (const auto& c : cases) {
        // Each failure in the loop is labelled with the name it checked.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidRoomName(c.name), c.valid);
    }
}

// RoomNameKey folds only the letters A-Z, so names that differ only in their case share a key,
// while any other difference, such as a trailing digit, gives a different room.
TEST(RoomNameTest, NamesDifferingOnlyInAsciiCaseAreOneRoom) {
    EXPECT_EQ(RoomNameKey("Jazz Club"), RoomNameKey("jAZZ cLUB"));
    EXPECT_NE(RoomNameKey("Jazz"), RoomNameKey("Jazz2"));
    // Bytes outside A-Z keep their identity.
    EXPECT_NE(RoomNameKey("caf\xC9"), RoomNameKey("caf\xE9"));
}

// Types "2" and "3" give "1" for both flags, while "0", "1" and the empty type give "0". An
// unticked invisible box gives "0" whatever the type.
TEST(RoomRightsTest, PermanentAndInvisibleOnlyForModeratorsAndAdministrators) {
    const struct {
        std::string type;
        std::string permanent;
        std::string invisibleTicked;
    } cases[] = {
        {"0", "0", "0"}, {"1", "0", "0"}, {"2", "1", "1"}, {"3", "1", "1"}, {"", "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(NewRoomPermanentFlag(c.type), c.permanent);
        EXPECT_EQ(JoinInvisibleFlag(c.type, true), c.invisibleTicked);
        EXPECT_EQ(JoinInvisibleFlag(c.type, false), "0");
    }
}

// Column reads one field from every record by index, so a whole column can be compared in row
// order at once.
std::vector<std::string> Column(const MemTable& table, std::string_view field) {
    std::vector<std::string> out;
    for (int r = 0; r < static_cast<int>(table.RecordCount()); ++r) {
        out.push_back(table.GetAt(r, field));
    }
    return out;
}

TEST(RoomsTableTest, ListedOnceAndSortedByUsersAsText) {
    MemTable rooms = MakeRoomsTable();
    // A name IsValidRoomName refuses is not added at all, which leaves the table empty.
    EXPECT_FALSE(AddRoomRow(rooms, "NO", "", "", ""));
    EXPECT_TRUE(rooms.Empty());

    EXPECT_TRUE(AddRoomRow(rooms, "Ten", "10", "0", "0"));
    EXPECT_TRUE(AddRoomRow(rooms, "Nine", "9", "1", "1"));
    EXPECT_TRUE(AddRoomRow(rooms, "Hundred", "100", "0", "0"));
    EXPECT_TRUE(AddRoomRow(rooms, "AlsoNine", "9", "0", "0"));
    // A second row for a listed room is refused, and the first "Ten" keeps its 10 users and its
    // flags.
    EXPECT_FALSE(AddRoomRow(rooms, "Ten", "55", "1", "1"));  // the same room again
    // Users is compared as text, descending: "9" ranks above "100" because '9' > '1', and "100"
    // above "10" because it is longer with the same start. The two "9" rows keep the order they
    // were added in.
    SortRoomsByUsers(rooms);

    EXPECT_EQ(Column(rooms, "Users"), (std::vector<std::string>{"9", "9", "100", "10"}));
    EXPECT_EQ(Column(rooms, "Name"),
              (std::vector<std::string>{"Nine", "AlsoNine", "Hundred", "Ten"}));
    // Lock moves with its row, so Nine's "1" ends up first.
    EXPECT_EQ(Column(rooms, "Lock"), (std::vector<std::string>{"1", "0", "0", "0"}));
    EXPECT_EQ(rooms.RecNo(), 0);
}

// Group rows keep the order they were added in, a repeated name is refused with its first count
// kept, and the cursor ends on record 0.
TEST(GroupsTableTest, ListedOnceWithTheCursorOnTheFirstRow) {
    MemTable groups = MakeGroupsTable();
    EXPECT_TRUE(AddGroupRow(groups, "Music", "3"));
    EXPECT_TRUE(AddGroupRow(groups, "Sports", "0"));
    EXPECT_FALSE(AddGroupRow(groups, "Music", "4"));
    EXPECT_EQ(Column(groups, "Name"), (std::vector<std::string>{"Music", "Sports"}));
    EXPECT_EQ(Column(groups, "Groups"), (std::vector<std::string>{"3", "0"}));
    EXPECT_EQ(groups.RecNo(), 0);
}

}  // namespace
}  // namespace tarnix
