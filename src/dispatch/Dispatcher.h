// SPDX-License-Identifier: MIT
// The incoming dispatcher: one frame body from the server connection is unwrapped, split
// into commands, and each command runs the handler registered under its exact name.
// Handlers update TDM's tables and call the window operations; they keep no state.
// UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "protocol/pub.h"

namespace tarnix {

class TDM;

using CommandHandler = void (*)(TDM& dm, const Command& command);

// Handles one frame body: bodies of more than 3 bytes are unwrapped first. Commands are
// handled strictly in order; unknown names are ignored.
void DispatchFrameBody(TDM& dm, std::string_view body);
// Handles a command text that is already unwrapped.
void DispatchCommandText(TDM& dm, std::string_view text);

// Adds or replaces the handler of a command name (windows that come later plug in here).
void RegisterCommandHandler(std::string_view name, CommandHandler handler);
// The handler registered for name; nullptr when none.
CommandHandler FindCommandHandler(std::string_view name);

// The families, one source file each.
void RegisterLogonHandlers();      // RLogin, RNewUser, AlreadyLogin, CloseUser
void RegisterKeepAliveHandlers();  // p, TechMsg
void RegisterPresenceHandlers();   // OnLine, OffLine, CLOnLine, CLOffLine
void RegisterContactHandlers();    // RDelCList, RSetInfo
void RegisterTickerHandlers();     // RGetBInfo
void RegisterMessageHandlers();    // PrivMsg, RPrivMsg, RRPrivMsg, PrivFile, RPrivFile

}  // namespace tarnix
