// SPDX-License-Identifier: MIT
// Room family: the directory (RGetGroups, RGetRooms, RNewRoom, RJoinRNO, Invite, MoveRoom),
// entering a room (RJoinRoom), its members (ChatOnLine, ChatOffLine), its text (ChatMsg)
// and the lines for the current room window (SysMsg, SetUColor).
#include <QString>

#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"
#include "protocol/pub.h"
#include "rooms/JoinBook.h"
#include "rooms/MemberRow.h"
#include "rooms/RoomRegistry.h"
#include "session/Session.h"

namespace tarnix {
namespace {

// The open window of a room, the table's cursor moved to its row; empty when none.
QString OpenWindowOf(Session& s, std::string_view room) {
    // Empty when the room has no ChatFormTable row or its window has closed since.
    const QString window = RoomWindowOf(s.Dm(), room);
    return !window.isEmpty() && s.Rooms().RoomWindowExists(window) ? window : QString();
}

// The same check for the window CurrentRoomWindow names, used by handlers whose text goes to the
// current room window rather than to a named room.
QString OpenCurrentWindow(Session& s) {
    const QString window = CurrentRoomWindow(s.Dm());
    return !window.isEmpty() && s.Rooms().RoomWindowExists(window) ? window : QString();
}

void OnRGetGroups(Session& s, const cmd::RGetGroups& c) {
    // Each group line feeds both the rooms directory and the admin list.
    s.Rooms().AddGroupEntry(c.group, c.roomCount);
    s.Admin().AddGroupItem(c.group);
}

void OnRGetRooms(Session& s, const cmd::RGetRooms& c) {
    s.Rooms().AddRoomEntry(c.room, c.users, c.lock, c.status);
    s.Admin().AddRoomItem(c.room);
}

void OnRNewRoom(Session& s, const cmd::RNewRoom& c) {
    // On "OK", roomOrCode holds the room and lockOrRoom its lock. On "NO", roomOrCode is a code:
    // "1" and "2" hide the create panel and show a box, and for "2" the box names the room in
    // lockOrRoom. Any other code or result is ignored.
    if (c.result == "OK") {
        s.Rooms().RoomCreated(c.roomOrCode, c.lockOrRoom);
        return;
    }
    if (c.result != "NO") return;
    TDM& dm = s.Dm();
    if (c.roomOrCode == "1") {
        s.Rooms().RoomRefused();
        dm.Dlg().Information(dm.LangText(31));
    } else if (c.roomOrCode == "2") {
        s.Rooms().RoomRefused();
        dm.Dlg().Information(QStringLiteral("You are already owner of the room: ") +
                             dm.ToDisplay(c.lockOrRoom));
    }
}

void OnRJoinRNO(Session& s, const cmd::RJoinRNO&) {
    s.Dm().Dlg().Information(QStringLiteral("Can't join room! Wrong password!"));
}

void OnInvite(Session& s, const cmd::Invite& c) {
    s.Rooms().ShowInvitation(c.inviter, c.group, c.room);
}

// An administrator moved the user: the current room window stays until the answer.
void OnMoveRoom(Session& s, const cmd::MoveRoom& c) {
    TDM& dm = s.Dm();
    // The join goes out with an empty password and invisible "0". It goes through the join book,
    // whose record RJoinRoom later updates by room.
    SendJoinRoom(dm, s.Joins(),
                 cmd::JoinRoom{.nickname = dm.Own.OwnName,
                               .group = c.group,
                               .room = c.room,
                               .password = {},
                               .invisible = "0",
                               .fieldCount = 5});
}

void OnRJoinRoom(Session& s, const cmd::RJoinRoom& c) {
    TDM& dm = s.Dm();
    // Reading the record, overwriting only the group and storing it back keeps the password and
    // invisible flag already saved for the room.
    s.Rooms().CloseCreateAndJoinWindows();
    // The group the server names is the one to enter again after a new logon.
    JoinRecord record = s.Joins().Find(c.room);
    record.group = c.group;
    s.Joins().Remember(c.room, record);
    const QString window = OpenWindowOf(s, c.room);
    // When the room's window is open already, the reply only adds the own member row and no second
    // window is made.
    if (!window.isEmpty()) {
        s.Rooms().AddMember(window, MemberFromJoin(c, dm.Own.OwnName));
        return;
    }
    // OwnMicHeld is reset before a new window opens. If no window could be opened, no member list
    // is requested.
    dm.Own.OwnMicHeld = false;
    if (s.Rooms().OpenRoomWindow(c.room, c.owner, c.group).isEmpty()) return;
    dm.SendCommand(cmd::Encode(cmd::GetChatUsers{.room = c.room}));
}

void OnChatOnLine(Session& s, const cmd::ChatOnLine& c) {
    const QString window = OpenWindowOf(s, c.room);
    if (!window.isEmpty()) s.Rooms().AddMember(window, MemberFromChatOnLine(c));
}

void OnChatOffLine(Session& s, const cmd::ChatOffLine& c) {
    const QString window = OpenWindowOf(s, c.room);
    if (window.isEmpty()) return;
    // The own nickname leaving closes the whole window; anyone else only loses their row.
    if (c.nickname == s.Dm().Own.OwnName) {
        s.Rooms().CloseRoomWindow(window);
    } else {
        s.Rooms().RemoveMember(window, c.nickname);
    }
}

// A line with a picture is a drawing from the shared pad.
void OnChatMsg(Session& s, const cmd::ChatMsg& c) {
    const QString window = OpenWindowOf(s, c.room);
    if (window.isEmpty()) return;
    // An empty picture field means plain text, and anything else goes to the window as a drawing.
    if (c.picture.empty()) {
        s.Rooms().AddChatText(window, c.html);
    } else {
        s.Rooms().AddChatPicture(window, c.html, c.picture);
    }
}

void OnSysMsg(Session& s, const cmd::SysMsg& c) {
    const QString window = OpenCurrentWindow(s);
    if (!window.isEmpty()) s.Rooms().ShowStatusText(window, s.Dm().ToDisplay(c.text));
}

void OnSetUColor(Session& s, const cmd::SetUColor& c) {
    TDM& dm = s.Dm();
    // SafeStrToInt turns the text into a number, which is taken as the colour. The contact tree is
    // recoloured even when no current room window is open.
    const auto color = static_cast<WinColor>(SafeStrToInt(c.color));
    const QString window = OpenCurrentWindow(s);
    if (!window.isEmpty()) s.Rooms().SetMemberColor(window, c.nickname, color);
    dm.ContactTree().SetUserColor(dm.ToDisplay(c.nickname), color);
}

}  // namespace

// Re-enters each room whose ChatFormTable row still has an open window. Its member list is cleared
// and a JoinRoom is queued from the saved join record, followed by GetChatUsers, all in one send.
// Two open rooms A and B give JoinRoom A, GetChatUsers A, JoinRoom B, GetChatUsers B. With no open
// window nothing is sent.
void ReenterOpenRooms(Session& s) {
    TDM& dm = s.Dm();
    MemTable& windows = dm.Tables.ChatFormTable;
    std::string text;
    for (int row = 0; row < static_cast<int>(windows.RecordCount()); ++row) {
        const QString window = QString::fromStdString(windows.GetAt(row, "FormName"));
        if (!s.Rooms().RoomWindowExists(window)) continue;
        const std::string& room = windows.GetAt(row, "Name");
        // The record supplies the group, password and invisible flag saved when the room was
        // joined or answered by RJoinRoom.
        const JoinRecord record = s.Joins().Find(room);
        s.Rooms().ClearMembers(window);
        cmd::Append(text, cmd::JoinRoom{.nickname = dm.Own.OwnName,
                                        .group = record.group,
                                        .room = room,
                                        .password = record.password,
                                        .invisible = record.invisible,
                                        .fieldCount = 5});
        cmd::Append(text, cmd::GetChatUsers{.room = room});
    }
    if (!text.empty()) dm.SendCommand(text);
}

void RegisterRoomHandlers(Dispatcher& d) {
    d.Register<&OnRGetGroups>();
    d.Register<&OnRGetRooms>();
    d.Register<&OnRNewRoom>();
    d.Register<&OnRJoinRNO>();
    d.Register<&OnInvite>();
    d.Register<&OnMoveRoom>();
    d.Register<&OnRJoinRoom>();
    d.Register<&OnChatOnLine>();
    d.Register<&OnChatOffLine>();
    d.Register<&OnChatMsg>();
    d.Register<&OnSysMsg>();
    d.Register<&OnSetUColor>();
}

}  // namespace tarnix
