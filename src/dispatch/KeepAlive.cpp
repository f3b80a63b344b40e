// SPDX-License-Identifier: MIT
// Keep-alive and technical messages from the server.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"

namespace tarnix {
namespace {

// Also reached by the bare three-byte body that carries just the command name.
void OnP(TDM& dm, const Command&) { dm.SendCommand(BuildCommand("p", {dm.OwnName})); }

void OnTechMsg(TDM& dm, const Command& c) { dm.Dlg().Information(dm.ToDisplay(c.Field(1))); }

}  // namespace

void RegisterKeepAliveHandlers() {
    RegisterCommandHandler("p", &OnP);
    RegisterCommandHandler("TechMsg", &OnTechMsg);
}

}  // namespace tarnix
