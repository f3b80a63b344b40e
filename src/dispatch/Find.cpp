// SPDX-License-Identifier: MIT
// Search results for the find/add window: one RFind "OK" per matching user, or "NO" when
// nobody matches. Dropped while the window is closed.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "session/Session.h"

namespace tarnix {
namespace {

void OnRFind(Session& s, const Command& c) {
    TDM& dm = s.Dm();
    if (c.Field(1) == "OK") {
        s.Find().FindResult(dm.ToDisplay(c.Field(2)), dm.ToDisplay(c.Field(3)),
                            dm.ToDisplay(c.Field(4)), dm.ToDisplay(c.Field(5)),
                            dm.ToDisplay(c.Field(6)), dm.ToDisplay(c.Field(7)));
    } else if (c.Field(1) == "NO") {
        s.Find().FindNone();
    }
}

}  // namespace

void RegisterFindHandlers(Dispatcher& d) { d.Register("RFind", &OnRFind); }

}  // namespace tarnix
