// SPDX-License-Identifier: MIT
// Which commands tarnixd accepts and what each needs before its handler runs: a logged-on
// session, a field that must name the sender's own nickname, a least user type. Every
// command the server knows is listed once, in CommandRules.cpp; anything else is dropped.
#pragma once

#include <asio/awaitable.hpp>
#include <string_view>
#include <unordered_map>

#include "server/ChatServer.h"

namespace tarnix::server {

// Each runs one command's text: decodes the request, checks its own-nickname field and
// hands it to the command's handler.
using SyncRun = void (*)(ChatServer&, Client&, std::string_view command);
// For handlers that wait (for password hashing); the text outlives the wait.
using AsyncRun = asio::awaitable<void> (*)(ChatServer&, ClientPtr, std::string_view command);
// A waiting handler's common case done at once: true when it did the whole job, so the
// handler's coroutines are not even made (a private message to an online user).
using QuickRun = bool (*)(ChatServer&, const ClientPtr&, std::string_view command);

struct CommandRule {
    bool needsLogon;
    int minType;
    SyncRun sync;
    AsyncRun async;
    QuickRun quick;
};

const std::unordered_map<std::string_view, CommandRule>& CommandRules();

}  // namespace tarnix::server
