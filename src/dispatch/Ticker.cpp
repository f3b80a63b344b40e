// SPDX-License-Identifier: MIT
// Ticker lines for the contact list's scrolling info panel.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "session/Session.h"

namespace tarnix {
namespace {

void OnRGetBInfo(Session& s, const cmd::RGetBInfo& c) {
    TDM& dm = s.Dm();
    MemTable& info = dm.Tables.InfoTable;
    info.Append();
    info.Set("Info", c.text);
    if (!s.Contacts().ContactListExists() || s.Contacts().TickerRunning()) return;
    info.First();
    dm.Tables.InfoPosition = info.RecNo() + 1;
    s.Contacts().StartTicker(dm.ToDisplay(info.Get("Info")));
}

}  // namespace

void RegisterTickerHandlers(Dispatcher& d) { d.Register<&OnRGetBInfo>(); }

}  // namespace tarnix
