// SPDX-License-Identifier: MIT
// Search results for the find/add window: one RFind "OK" per matching user, or "NO" when
// nobody matches. Dropped while the window is closed.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "session/Session.h"

namespace tarnix {
namespace {

void OnRFind(Session& s, const cmd::RFind& c) {
    TDM& dm = s.Dm();
    if (c.result == "OK") {
        s.Find().FindResult(dm.ToDisplay(c.nickname), dm.ToDisplay(c.country), dm.ToDisplay(c.sex),
                            dm.ToDisplay(c.age), dm.ToDisplay(c.status), dm.ToDisplay(c.room));
    } else if (c.result == "NO") {
        s.Find().FindNone();
    }
}

}  // namespace

void RegisterFindHandlers(Dispatcher& d) { d.Register<&OnRFind>(); }

}  // namespace tarnix
