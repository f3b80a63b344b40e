// SPDX-License-Identifier: MIT
#include "server/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tarnix::server {

namespace {
// The threshold is held as the level's enum number, and a line is written only when its level
// number is at least this one. Off is the largest number, so setting it skips every line.
std::atomic<int> g_level{static_cast<int>(LogLevel::Info)};
std::mutex g_mutex;

// The number of lines per peer and minute that LogPeer writes, 20 unless SetPeerLogLimit changes
// it.
std::atomic<int> g_peerLimit{20};
// One peer's current one-minute window: when it began, how many lines were written in it, and how
// many were skipped. The skipped count is reported once the next window opens.
struct PeerLines {
    std::chrono::steady_clock::time_point windowStart;
    int written = 0;
    long long leftOut = 0;
};
// This lock guards only the peer table. g_mutex guards stderr. LogPeer lets go of this lock before
// it calls Log, so the two are never held together.
std::mutex g_peerMutex;
std::unordered_map<std::string, PeerLines> g_peers;
}  // namespace

void SetLogLevel(LogLevel level) { g_level = static_cast<int>(level); }

LogLevel GetLogLevel() { return static_cast<LogLevel>(g_level.load()); }

void SetLogLevel(std::string_view name) {
    // The match is exact and case-sensitive, so "Debug" or an empty name leaves the level
    // unchanged.
    if (name == "debug")
        SetLogLevel(LogLevel::Debug);
    else if (name == "info")
        SetLogLevel(LogLevel::Info);
    else if (name == "warning")
        SetLogLevel(LogLevel::Warning);
    else if (name == "error")
        SetLogLevel(LogLevel::Error);
    else if (name == "off")
        SetLogLevel(LogLevel::Off);
}

void Log(LogLevel level, std::string_view text) {
    // The level is checked before any formatting, so a level that is filtered out costs only one
    // atomic load.
    if (static_cast<int>(level) < g_level.load()) return;
    static const char* const names[] = {"debug", "info", "warning", "error"};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    // gmtime_r gives UTC without shared static state, which is why the stamp ends in Z.
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    // The lock covers only the write, so lines from several threads never interleave within a
    // line.
    std::lock_guard lock(g_mutex);
    std::fprintf(stderr, "%s tarnixd %s: %.*s\n", stamp, names[static_cast<int>(level)],
                 static_cast<int>(text.size()), text.data());
}

}  // namespace tarnix::server

namespace tarnix::server {

void SetPeerLogLimit(int linesPerMinute) { g_peerLimit = linesPerMinute; }

void LogPeer(LogLevel level, std::string_view peer, std::string_view text) {
    if (static_cast<int>(level) < g_level.load()) return;
    const auto now = std::chrono::steady_clock::now();
    long long leftOut = 0;
    {
        std::lock_guard lock(g_peerMutex);
        // Forget quiet peers now and then so the table stays small.
        if (g_peers.size() > 4096) {
            // The sweep runs only on calls made while the table holds more than 4096 peers. It
            // erases peers whose window began over a minute ago.
            for (auto it = g_peers.begin(); it != g_peers.end();)
                it = now - it->second.windowStart > std::chrono::minutes(1) ? g_peers.erase(it)
                                                                            : std::next(it);
        }
        PeerLines& lines = g_peers[std::string(peer)];
        if (now - lines.windowStart >= std::chrono::minutes(1)) {
            // The old window's skipped count is taken out here and reported after the lock is
            // released.
            leftOut = lines.leftOut;
            lines = PeerLines{now, 0, 0};
        }
        // With the limit at 20, the 21st and later lines in a minute only raise leftOut. If 7 were
        // skipped, the peer's first line in the next window is preceded by "7 more lines about ...
        // were left out".
        if (lines.written >= g_peerLimit.load()) {
            ++lines.leftOut;
            return;
        }
        ++lines.written;
    }
    // The notice is written at the level of the line that follows it, so it is filtered the same
    // way.
    if (leftOut > 0)
        Log(level,
            std::to_string(leftOut) + " more lines about " + std::string(peer) + " were left out");
    Log(level, text);
}

}  // namespace tarnix::server
