// SPDX-License-Identifier: MIT
// The client's answer to the keep-alive. The session counts as heard as soon as anything
// arrives (Session's read loop); ChatServer::KeepAliveTick sends the keep-alives and
// closes sessions that stay silent.
#include "server/handlers/Handlers.h"

namespace tarnix::server {

void OnKeepAlive(ChatServer&, Client&, const cmd::KeepAlive&) {
    // Hearing anything at all keeps the session; the reply needs no answer.
}

}  // namespace tarnix::server
