// SPDX-License-Identifier: MIT
// Ticker lines for the contact list's scrolling info panel.
#include "client/Data.h"
#include "client/Windows.h"
#include "dispatch/Dispatcher.h"

namespace tarnix {
namespace {

void OnRGetBInfo(TDM& dm, const Command& c) {
    MemTable& info = dm.InfoTable;
    info.Append();
    info.Set("Info", c.Field(1));
    if (!ContactListExists() || TickerRunning()) return;
    info.First();
    dm.InfoPosition = info.RecNo() + 1;
    StartTicker(dm.ToDisplay(info.Get("Info")));
}

}  // namespace

void RegisterTickerHandlers() { RegisterCommandHandler("RGetBInfo", &OnRGetBInfo); }

}  // namespace tarnix
