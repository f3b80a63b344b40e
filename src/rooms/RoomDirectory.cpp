// SPDX-License-Identifier: MIT
#include "rooms/RoomDirectory.h"

#include "protocol/Ascii.h"

namespace tarnix {

// The length test runs before the byte scan, so an empty name or one of 33 bytes fails without a
// scan. Each byte is compared as unsigned, so values above 0x7F match the listed bytes instead of
// reading as negative chars.
bool IsValidRoomName(std::string_view name) {
    if (name.empty() || name.size() > MaxRoomNameBytes) return false;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == 0x9A || c == 0x9C || c == 0xA9 || c == 0xAE) {
            return false;
        }
    }
    // The sentinels are compared without ASCII case, so "No" and "all" are refused as well.
    return !EqualsNoCase(name, "NO") && !EqualsNoCase(name, "ALL");
}

std::string RoomNameKey(std::string_view name) { return AsciiLower(name); }

// Only the exact strings count, so " 2" or "02" is not a moderator type.
bool IsModeratorType(std::string_view userType) { return userType == "2" || userType == "3"; }

std::string_view NewRoomPermanentFlag(std::string_view ownType) {
    return IsModeratorType(ownType) ? "1" : "0";
}

std::string_view JoinInvisibleFlag(std::string_view ownType, bool ticked) {
    return ticked && IsModeratorType(ownType) ? "1" : "0";
}

MemTable MakeGroupsTable() {
    MemTable table({{"Name", 250}, {"Groups", 4}});
    table.AddIndex("Name");
    return table;
}

MemTable MakeRoomsTable() {
    MemTable table({{"Lock", 1}, {"Name", 250}, {"Users", 4}, {"Status", 1}});
    table.AddIndex("Name");
    return table;
}

bool AddGroupRow(MemTable& groups, std::string_view group, std::string_view roomCount) {
    if (groups.Find("Name", group) >= 0) return false;
    groups.Append();
    groups.Set("Name", group);
    groups.Set("Groups", roomCount);
    // AddRoomRow does not call First, so after it the cursor is wherever Append and the Set calls
    // left it.
    groups.First();
    return true;
}

bool AddRoomRow(MemTable& rooms, std::string_view room, std::string_view users,
                std::string_view lock, std::string_view status) {
    // Unlike IsValidRoomName, this "NO" test is exact, so a room spelt "No" is appended.
    if (room == "NO" || rooms.Find("Name", room) >= 0) return false;
    rooms.Append();
    rooms.Set("Lock", lock);
    rooms.Set("Name", room);
    rooms.Set("Users", users);
    rooms.Set("Status", status);
    return true;
}

void SortRoomsByUsers(MemTable& rooms) { rooms.Sort("Users", true, true); }

}  // namespace tarnix
