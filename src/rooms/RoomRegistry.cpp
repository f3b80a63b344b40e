// SPDX-License-Identifier: MIT
#include "rooms/RoomRegistry.h"

#include "client/Data.h"
#include "rooms/JoinBook.h"

namespace tarnix {

QString RoomWindowOf(TDM& dm, std::string_view room) {
    MemTable& windows = dm.Tables.ChatFormTable;
    // An empty room returns at once and leaves the cursor where it was. A match moves the cursor,
    // which CurrentRoomWindow and CurrentRoomName then read.
    if (room.empty() || !windows.Locate("Name", room)) return {};
    return QString::fromStdString(windows.Get("FormName"));
}

QString CurrentRoomWindow(const TDM& dm) {
    const MemTable& windows = dm.Tables.ChatFormTable;
    if (windows.RecNo() < 0) return {};
    return QString::fromStdString(windows.Get("FormName"));
}

std::string CurrentRoomName(const TDM& dm) {
    const MemTable& windows = dm.Tables.ChatFormTable;
    return windows.RecNo() < 0 ? std::string() : windows.Get("Name");
}

bool SendJoinRoom(TDM& dm, JoinBook& joins, const cmd::JoinRoom& join) {
    // JoinBook is written only after a send succeeds, so it holds only joins that went out.
    if (!dm.SendCommand(cmd::Encode(join))) return false;
    // Fields beyond fieldCount are not used. With 4 fields the invisible flag is remembered as "0"
    // even if join.invisible is "1", and with 3 fields the password is remembered empty.
    const bool carriesInvisible = join.fieldCount >= 5 && join.invisible == "1";
    joins.Remember(join.room, {.group = join.group,
                               .password = join.fieldCount >= 4 ? join.password : std::string(),
                               .invisible = carriesInvisible ? "1" : "0"});
    return true;
}

}  // namespace tarnix
