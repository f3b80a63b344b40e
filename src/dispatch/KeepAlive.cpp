// SPDX-License-Identifier: MIT
// Keep-alive and technical messages from the server.
#include "client/Data.h"
#include "dispatch/Dispatcher.h"
#include "platform/Dialogs.h"
#include "session/Session.h"

namespace tarnix {
namespace {

// Also reached by the bare three-byte body that carries just the command name.
void OnP(Session& s, const cmd::KeepAliveToClient&) {
    s.Dm().SendCommand(cmd::Encode(cmd::KeepAlive{.nickname = s.Dm().Own.OwnName}));
}

void OnTechMsg(Session& s, const cmd::TechMsg& c) {
    s.Dm().Dlg().Information(s.Dm().ToDisplay(c.text));
}

}  // namespace

void RegisterKeepAliveHandlers(Dispatcher& d) {
    d.Register<&OnP>();
    d.Register<&OnTechMsg>();
}

}  // namespace tarnix
