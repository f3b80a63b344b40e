// SPDX-License-Identifier: MIT
// Video publishers of a room: VCapON and VCapOFF. The pictures come over the room window's
// own video connection, not through here.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "rooms/RoomRegistry.h"
#include "session/Session.h"

namespace tarnix {

namespace {

// The open window of the room, or empty.
QString OpenWindowOf(Session& s, std::string_view room) {
    const QString window = RoomWindowOf(s.Dm(), room);
    return !window.isEmpty() && s.Rooms().RoomWindowExists(window) ? window : QString();
}

void OnVCapON(Session& s, const cmd::VCapON& c) {
    const QString window = OpenWindowOf(s, c.room);
    if (!window.isEmpty()) s.Video().PublisherOn(window, c.nickname);
}

void OnVCapOFF(Session& s, const cmd::VCapOFF& c) {
    s.Video().CloseVideoWindow(c.nickname);
    const QString window = OpenWindowOf(s, c.room);
    if (!window.isEmpty()) s.Video().PublisherOff(window, c.nickname);
}

}  // namespace

void RegisterVideoHandlers(Dispatcher& d) {
    d.Register<&OnVCapON>();
    d.Register<&OnVCapOFF>();
}

}  // namespace tarnix
