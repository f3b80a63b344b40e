// SPDX-License-Identifier: MIT
// Keep-alive and technical messages from the server.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

namespace tarnix {
namespace {

// Also reached by the bare three-byte body that carries just the command name.
void OnP(Session& s, const Command&) {
    s.Dm().SendCommand(BuildCommand("p", {s.Dm().Own.OwnName}));
}

void OnTechMsg(Session& s, const Command& c) {
    s.Dm().Dlg().Information(s.Dm().ToDisplay(c.Field(1)));
}

}  // namespace

void RegisterKeepAliveHandlers(Dispatcher& d) {
    d.Register("p", &OnP);
    d.Register("TechMsg", &OnTechMsg);
}

}  // namespace tarnix
