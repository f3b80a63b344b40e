// SPDX-License-Identifier: MIT
// Rules of the room directory that the client windows and tarnixd share: which room names
// are allowed, when two names are the same room, what a user's type allows when creating
// or entering a room, and the groups and rooms tables of the directory windows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/MemTable.h"

namespace tarnix {

inline constexpr std::size_t MaxRoomNameBytes = 32;

// 1 to 32 bytes, no control byte (below 0x20, or 0x7F), none of the bytes that mark
// commands and escaped fields (0x9A, 0x9C, 0xA9, 0xAE), and not "NO" or "ALL" in any case:
// RGetRooms and CloseChat use those two as sentinels.
bool IsValidRoomName(std::string_view name);

// Room names are unique without regard to ASCII case; this is the key to keep them by.
std::string RoomNameKey(std::string_view name);

// Moderators ("2") and administrators ("3") moderate every room; they alone may make a
// permanent room or enter one unseen.
bool IsModeratorType(std::string_view userType);

// Field 5 of NewRoom: "1" for moderators and administrators, "0" for everyone else. No
// window offers the choice.
std::string_view NewRoomPermanentFlag(std::string_view ownType);

// Field 5 of JoinRoom: the "Invisible" box is shown to moderators and administrators only,
// so for anyone else the flag is "0" whatever the box holds.
std::string_view JoinInvisibleFlag(std::string_view ownType, bool ticked);

// GroupsTable of the groups window: Name (250), Groups (4, the room count as sent).
MemTable MakeGroupsTable();
// RoomsTable of the groups and join windows: Lock (1), Name (250), Users (4), Status (1).
MemTable MakeRoomsTable();

// Appends a group the table does not list yet; the cursor goes to the first row. False
// when it is listed already.
bool AddGroupRow(MemTable& groups, std::string_view group, std::string_view roomCount);

// Appends a room the table does not list yet; false for "NO" (a group without rooms) and
// for a listed room.
bool AddRoomRow(MemTable& rooms, std::string_view room, std::string_view users,
                std::string_view lock, std::string_view status);

// Users descending, compared as text without case ("9", "100", "10"); equal counts keep
// their order. The cursor goes to the first row.
void SortRoomsByUsers(MemTable& rooms);

}  // namespace tarnix
