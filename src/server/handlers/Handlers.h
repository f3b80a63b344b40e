// SPDX-License-Identifier: MIT
// The command handlers of tarnixd, one source file per command family. CommandRules says
// which command goes where and checks the sender before any of these runs.
#pragma once

#include <asio/awaitable.hpp>
#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/pub.h"
#include "server/ChatServer.h"

namespace tarnix::server {

// Account fields as registration and the details window may set them.
constexpr std::size_t kMaxCountryLength = 8;
constexpr std::size_t kMaxEmailLength = 128;
// 3 to 26 bytes, no control characters and none of the bytes the command text uses.
bool ValidNickname(std::string_view nickname);
// "M", "F" or empty, from the gender text the client sends.
std::string SexFromGender(std::string_view gender);

// Logon.cpp: logon and registration.
asio::awaitable<void> OnLogin(ChatServer& server, ClientPtr client, Command cmd);
asio::awaitable<void> OnNewUser(ChatServer& server, ClientPtr client, Command cmd);

// KeepAlive.cpp
void OnKeepAlive(ChatServer& server, Client& client, const Command& cmd);

// Presence.cpp: who is online, the contact list.
void OnGetAllOnLine(ChatServer& server, Client& client, const Command& cmd);
void OnGetCList(ChatServer& server, Client& client, const Command& cmd);
void OnAddCList(ChatServer& server, Client& client, const Command& cmd);
void OnDelCList(ChatServer& server, Client& client, const Command& cmd);

// Ticker.cpp: the info lines.
void OnGetBInfo(ChatServer& server, Client& client, const Command& cmd);

// Messages.cpp: private messages and their delivery receipts.
void OnPrivMsg(ChatServer& server, Client& client, const Command& cmd);
void OnRRPrivMsg(ChatServer& server, Client& client, const Command& cmd);

// Transfer.cpp: file offers and their answers.
void OnPrivFile(ChatServer& server, Client& client, const Command& cmd);
void OnRPrivFile(ChatServer& server, Client& client, const Command& cmd);

// Details.cpp: user details and photo.
void OnGetInfo(ChatServer& server, Client& client, const Command& cmd);
void OnGetPhoto(ChatServer& server, Client& client, const Command& cmd);
asio::awaitable<void> OnSetInfo(ChatServer& server, ClientPtr client, Command cmd);
void OnSetPhoto(ChatServer& server, Client& client, const Command& cmd);

// Find.cpp: the user search.
void OnFind(ChatServer& server, Client& client, const Command& cmd);

// History.cpp: the server-kept message history.
void OnGetHList(ChatServer& server, Client& client, const Command& cmd);
void OnGetHist(ChatServer& server, Client& client, const Command& cmd);
void OnDelHist(ChatServer& server, Client& client, const Command& cmd);

}  // namespace tarnix::server
