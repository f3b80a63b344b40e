// SPDX-License-Identifier: MIT
#include "server/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace tarnix::server {

namespace {
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};
std::mutex g_mutex;
}  // namespace

void SetLogLevel(LogLevel level) { g_level = static_cast<int>(level); }

LogLevel GetLogLevel() { return static_cast<LogLevel>(g_level.load()); }

void SetLogLevel(std::string_view name) {
    if (name == "debug") SetLogLevel(LogLevel::Debug);
    else if (name == "info") SetLogLevel(LogLevel::Info);
    else if (name == "warning") SetLogLevel(LogLevel::Warning);
    else if (name == "error") SetLogLevel(LogLevel::Error);
    else if (name == "off") SetLogLevel(LogLevel::Off);
}

void Log(LogLevel level, std::string_view text) {
    if (static_cast<int>(level) < g_level.load()) return;
    static const char* const names[] = {"debug", "info", "warning", "error"};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s tarnixd %s: %.*s\n", stamp, names[static_cast<int>(level)],
                 static_cast<int>(text.size()), text.data());
}

}  // namespace tarnix::server
