// SPDX-License-Identifier: MIT
// Floor control: SetHand, RemoveAllHand, SetMic and DelMic reach every open room window in
// table order (the server names no room); SetVoiceType only the window of its room.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "rooms/RoomRegistry.h"
#include "session/Session.h"

namespace tarnix {

// Walks ChatFormTable rows in order and keeps only names whose window is still open. A row for a
// closed window is left out, and the list is a copy, so a handler may close windows while looping.
QStringList OpenRoomWindows(Session& s) {
    const MemTable& windows = s.Dm().Tables.ChatFormTable;
    QStringList out;
    for (int row = 0; row < static_cast<int>(windows.RecordCount()); ++row) {
        const QString window = QString::fromStdString(windows.GetAt(row, "FormName"));
        if (s.Rooms().RoomWindowExists(window)) out << window;
    }
    return out;
}

namespace {

void OnSetHand(Session& s, const cmd::SetHandToClient& c) {
    // SetHand names no room, so each open window gets the toggle once, in table order;
    // RemoveAllHand, SetMic and DelMic work the same way.
    for (const QString& window : OpenRoomWindows(s)) s.Floor().ToggleHand(window, c.nickname);
}

void OnRemoveAllHand(Session& s, const cmd::RemoveAllHandToClient&) {
    for (const QString& window : OpenRoomWindows(s)) s.Floor().ClearHands(window);
}

void OnSetMic(Session& s, const cmd::SetMicToClient& c) {
    for (const QString& window : OpenRoomWindows(s)) s.Floor().GrantMic(window, c.nickname);
}

void OnDelMic(Session& s, const cmd::DelMicToClient& c) {
    for (const QString& window : OpenRoomWindows(s)) s.Floor().RevokeMic(window, c.nickname);
}

void OnSetVoiceType(Session& s, const cmd::SetVoiceType& c) {
    // An empty name from RoomWindowOf is skipped, as is a window that is no longer open. Only that
    // room's window gets the voice type.
    const QString window = RoomWindowOf(s.Dm(), c.room);
    if (!window.isEmpty() && s.Rooms().RoomWindowExists(window))
        s.Floor().SetVoiceType(window, c.voiceType);
}

}  // namespace

void RegisterFloorHandlers(Dispatcher& d) {
    d.Register<&OnSetHand>();
    d.Register<&OnRemoveAllHand>();
    d.Register<&OnSetMic>();
    d.Register<&OnDelMic>();
    d.Register<&OnSetVoiceType>();
}

}  // namespace tarnix
