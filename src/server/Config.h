// SPDX-License-Identifier: MIT
// Server settings: command-line flags plus one INI file. Every value has a default, so a
// missing file or key means the default.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/Envelope.h"

namespace tarnix::server {

// A parsed INI file: section.key -> value (section and key lower-cased, value trimmed).
class IniFile {
public:
    // Parses text; returns the line number of the first bad line in error (0 when fine).
    static IniFile Parse(std::string_view text, int* errorLine = nullptr);
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    const std::map<std::string, std::string>& Values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
};

// A limit of room lines per session: a burst, refilled at a steady rate.
struct LineBudget {
    int burst = 10;
    int perMinute = 120;
};

struct ServerConfig {
    // Command line
    std::string bindAddress = "127.0.0.1";
    std::uint16_t chatPort = 0;
    std::uint16_t voicePort = 0;
    std::uint16_t videoPort = 0;
    std::uint16_t httpPort = 0;
    std::filesystem::path dbPath;
    std::filesystem::path configPath;
    std::filesystem::path wwwRoot;
    bool seedDemo = false;

    // [server]
    int keepAliveIntervalMs = 30000;
    std::size_t maxFrameBytes = 1 << 20;
    std::size_t maxQueueBytes = 16 << 20;
    // Frames that are not urgent wait at least presenceBatchMs to share a write; with many
    // sessions online the wait grows so that all sessions together make at most
    // presenceWritesPerSecond such writes (0 ms: no waiting at all).
    int presenceBatchMs = 100;
    int presenceWritesPerSecond = 5000;
    std::string logLevel = "info";

    // [relay]: what RLogin announces. An empty host means the address the client reached
    // this server on; a port of 0 means the port tarnixd bound for that relay.
    std::string voiceHost;
    std::uint16_t voiceAnnouncePort = 0;
    std::string videoHost;
    std::uint16_t videoAnnouncePort = 0;

    // [envelope]
    EnvelopeConstants envelope = DefaultEnvelopeConstants();
    int keyPoolSize = 64;
    int keyPoolRefreshEvery = 1024;

    // [limits]
    int findMaxHits = 100;
    std::size_t photoMaxBytes = 64 * 1024;
    int historyMaxLines = 1000;
    int historyFlushMs = 50;
    std::size_t maxRoomsPerSession = 4;
    // Room lines: the largest HTML field a ChatMsg may carry, and how many lines one session
    // may send (a burst, then so many per minute); the rest are dropped.
    std::size_t chatMaxBytes = 128 * 1024;
    LineBudget chatLines;
    // The largest drawing (GIF bytes, unescaped) a room ChatMsg may carry.
    std::size_t pictureMaxBytes = 256 * 1024;

    // [banners] Where banner pictures are fetched from ("http://host:port/"); empty: the
    // address the client reached and the http port.
    std::string webBaseUrl;
    // Impressions and clicks wait in memory until this many, or the server stops.
    int bannerCountBatch = 32;
    // Set at start: the port the web host bound.
    std::uint16_t httpAnnouncePort = 0;

    // [security]
    int pbkdf2Iterations = 120000;
    int hashThreads = 1;

    // [defaults] for new accounts
    bool paintAllowedDefault = true;
    bool echoAllowedDefault = true;
};

// Applies the INI text to config. Returns an error text, empty when fine.
std::string ApplyIni(std::string_view text, ServerConfig& config);

// Parses argv into config (reads --config as well). Returns an error text, empty when fine.
std::string ParseCommandLine(int argc, char** argv, ServerConfig& config);

std::string UsageText();

}  // namespace tarnix::server
