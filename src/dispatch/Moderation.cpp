// SPDX-License-Identifier: MIT
// Moderation as the moderated member's client sees it: restrictions (SetRDot), a kick
// (CloseChat), a closed room (CloseRoom) and a cleared text chat (ClearChat).
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"
#include "rooms/RoomRegistry.h"
#include "session/Session.h"

namespace tarnix {

namespace {

// Gives the window name only when the room has a ChatFormTable entry and that window is still
// open, so callers need only test isEmpty.
QString OpenWindowOf(Session& s, std::string_view room) {
    const QString window = RoomWindowOf(s.Dm(), room);
    return !window.isEmpty() && s.Rooms().RoomWindowExists(window) ? window : QString();
}

void OnSetRDot(Session& s, const cmd::SetRDot& c) {
    TDM& dm = s.Dm();
    // OwnRDot changes only for the own nickname with at least four flag characters. A '1' sets a
    // flag and any other character clears it, so "0100" sets only noVideo.
    if (c.nickname == dm.Own.OwnName && c.rights.size() >= 4) {
        dm.Own.OwnRDot = {.noText = c.rights[0] == '1',
                          .noVideo = c.rights[1] == '1',
                          .noVoice = c.rights[2] == '1',
                          .notAll = c.rights[3] == '1'};
    }
    // Every open room window is told the member's new rights, whether the member is the user or
    // someone else, even when the string is short.
    for (const QString& window : OpenRoomWindows(s))
        s.Floor().SetMemberRights(window, c.nickname, c.rights);
}

void OnCloseChat(Session& s, const cmd::CloseChat& c) {
    TDM& dm = s.Dm();
    const QString text = QStringLiteral("You were kicked from ") + dm.ToDisplay(c.roomText) +
                         QStringLiteral(" by ") + dm.ToDisplay(c.by);
    // "ALL" closes every open room window. Any other non-empty name closes only that room's
    // window. An empty name, or a room with no open window, changes nothing and shows no box.
    if (c.room != "ALL") {
        if (c.room.empty()) return;
        const QString window = OpenWindowOf(s, c.room);
        if (window.isEmpty()) return;
        s.Rooms().CloseRoomWindow(window);
        dm.Dlg().Information(text);
        return;
    }
    // One box per window: each closing takes its row out of the table.
    const QStringList windows = OpenRoomWindows(s);
    for (const QString& window : windows) {
        // A window already gone, for instance closed earlier in this loop, is skipped and gets no
        // box. So the count of boxes equals the count of windows actually closed.
        if (!s.Rooms().RoomWindowExists(window)) continue;
        s.Rooms().CloseRoomWindow(window);
        dm.Dlg().Information(text);
    }
}

void OnCloseRoom(Session& s, const cmd::CloseRoom& c) {
    const QString window = OpenWindowOf(s, c.room);
    if (window.isEmpty()) return;
    // The window is closed before the box, so its leaving is finished while the box is shown.
    s.Rooms().CloseRoomWindow(window);
    s.Dm().Dlg().Information(QStringLiteral("The room was closed by: ") +
                             s.Dm().ToDisplay(c.closedBy));
}

void OnClearChat(Session& s, const cmd::ClearChatToClient& c) {
    const QString window = OpenWindowOf(s, c.room);
    // A room with no open window ignores the clear.
    if (!window.isEmpty()) s.Floor().ClearView(window);
}

}  // namespace

void RegisterModerationHandlers(Dispatcher& d) {
    d.Register<&OnSetRDot>();
    d.Register<&OnCloseChat>();
    d.Register<&OnCloseRoom>();
    d.Register<&OnClearChat>();
}

}  // namespace tarnix
