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
// A line about one peer address: at most SetPeerLogLimit lines per peer and minute are
// written, so one noisy peer cannot flood the log; how many were left out is told with the
// peer's next line after the minute.
void SetPeerLogLimit(int linesPerMinute);
void LogPeer(LogLevel level, std::string_view peer, std::string_view text);

}  // namespace tarnix::server
