// SPDX-License-Identifier: MIT
// The room windows as TDM's ChatFormTable registers them, and entering a room, for the
// room handlers and the room windows alike. A lookup by room moves the table's cursor,
// and the current room window is the one the cursor stands on. UI thread only.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "protocol/commands/RoomCommands.h"

namespace tarnix {

class JoinBook;
class TDM;

// FormName of the room's row, the cursor moved to it; empty when no window is registered.
QString RoomWindowOf(TDM& dm, std::string_view room);
// FormName of the current row; empty when no room window is registered.
QString CurrentRoomWindow(const TDM& dm);
// Name of the current row's room; empty when none.
std::string CurrentRoomName(const TDM& dm);

// Sends JoinRoom and remembers its password and invisible flag for the room. False (and
// nothing remembered) while the connection is down.
bool SendJoinRoom(TDM& dm, JoinBook& joins, const cmd::JoinRoom& join);

}  // namespace tarnix
