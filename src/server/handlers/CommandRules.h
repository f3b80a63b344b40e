// SPDX-License-Identifier: MIT
// Which commands tarnixd accepts and what each needs before its handler runs: a logged-on
// session, a field that must name the sender's own nickname, a least user type. Every
// command the server knows is listed once, in CommandRules.cpp; anything else is dropped.
#pragma once

#include <asio/awaitable.hpp>
#include <string_view>
#include <unordered_map>

#include "protocol/pub.h"
#include "server/ChatServer.h"

namespace tarnix::server {

using SyncHandler = void (*)(ChatServer&, Client&, const Command&);
// Handlers that wait (for password hashing) get their own references to what they use.
using AsyncHandler = asio::awaitable<void> (*)(ChatServer&, ClientPtr, Command);

struct CommandRule {
    bool needsLogon;
    int ownNameField;  // 0: none
    int minType;
    SyncHandler sync;
    AsyncHandler async;
};

const std::unordered_map<std::string_view, CommandRule>& CommandRules();

}  // namespace tarnix::server
