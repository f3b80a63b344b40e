// SPDX-License-Identifier: MIT
// Server log lines on standard error. Never pass a password or a message body here.
#pragma once

#include <string_view>

namespace tarnix::server {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

void SetLogLevel(LogLevel level);
LogLevel GetLogLevel();
// Reads "debug", "info", "warning", "error" or "off"; anything else keeps the current level.
void SetLogLevel(std::string_view name);
void Log(LogLevel level, std::string_view text);

}  // namespace tarnix::server
