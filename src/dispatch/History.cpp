// SPDX-License-Identifier: MIT
// The history window's replies: the partner list, one history, and the hits of a search.
// Dropped while the window is closed (the window's side decides that).
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "session/Session.h"

namespace tarnix {
namespace {

void OnHList(Session& s, const cmd::HList& c) {
    TDM& dm = s.Dm();
    s.History().AddPartner(dm.ToDisplay(c.userId), dm.ToDisplay(c.nickname));
}

void OnHist(Session& s, const cmd::Hist& c) {
    TDM& dm = s.Dm();
    s.History().ShowHistory(dm.ToDisplay(c.userId), dm.ToDisplay(c.nickname), c.html);
}

void OnRFindHist(Session& s, const cmd::RFindHist& c) {
    if (c.userId == "NO") {
        s.History().SearchFoundNothing();
        return;
    }
    TDM& dm = s.Dm();
    s.History().AddSearchHit(dm.ToDisplay(c.userId), dm.ToDisplay(c.nickname), c.line);
}

}  // namespace

void RegisterHistoryHandlers(Dispatcher& d) {
    d.Register<&OnHList>();
    d.Register<&OnHist>();
    d.Register<&OnRFindHist>();
}

}  // namespace tarnix
