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
#include "voice/MediaStream.h"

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
    // Connections: in all, and from one address; more are closed at once.
    int maxConnections = 10000;
    int maxConnectionsPerAddress = 64;
    // Before logon a frame may announce at most this much, and logon must succeed within
    // logonTimeoutMs of connecting.
    std::size_t maxLogonFrameBytes = 16 * 1024;
    int logonTimeoutMs = 60000;
    // A frame once begun must be complete within this time.
    int frameTimeoutMs = 30000;
    // Bytes all write queues together may hold; past it the largest queues are closed.
    std::size_t maxTotalQueueBytes = std::size_t{256} << 20;
    // One session's turn on the event thread: after this much work it lets the others run.
    int turnBudgetUs = 500;
    // How much nicer (0 to 19) the hash, database and work threads are than the event thread.
    int backgroundNice = 5;
    // Log lines about one peer address per minute; the rest are counted and summed up.
    int logLinesPerPeerPerMinute = 20;

    // [relay]: what RLogin announces. An empty host means the address the client reached
    // this server on; a port of 0 means the port tarnixd bound for that relay.
    std::string voiceHost;
    std::uint16_t voiceAnnouncePort = 0;
    std::string videoHost;
    std::uint16_t videoAnnouncePort = 0;
    // Voice packets waiting for one listener; when full, the oldest not being written go.
    int voiceQueuePackets = 16;
    // Video frames waiting for one subscriber; when full, the oldest not being written go.
    int videoQueueFrames = 3;
    // A video packet announcing more than this closes the connection.
    int videoMaxPayloadBytes = 1 << 20;

    // [media]: the code that opens every media connection (docs/PROTOCOL.md).
    std::string mediaAccessCode = DefaultMediaAccessCode();

    // [envelope]
    EnvelopeConstants envelope = DefaultEnvelopeConstants();
    int keyPoolSize = 4;
    int keyPoolRefreshEvery = 1024;

    // [limits]
    int findMaxHits = 100;
    std::size_t photoMaxBytes = 64 * 1024;
    int historyMaxLines = 1000;
    // History rows wait at most this long and go in one transaction: the history's index
    // is by user, so each row dirties pages of its own, and a commit writes each dirty page
    // once however many rows it holds. Reading the history writes what waits.
    int historyFlushMs = 250;
    // A message handed to an online recipient is written to the store only once it has
    // waited this long for the recipient's receipt (a client confirms at once, so most
    // never are); its sender hears OK at the receipt or once it is kept.
    int keepUnconfirmedMs = 1000;
    // Messages (and bytes of message text) that may wait for one recipient's confirmation,
    // kept in the store or delivered but not yet confirmed; a sender past it is refused.
    int waitingMaxMessages = 1000;
    std::size_t waitingMaxBytes = 8 << 20;
    // How long a database call waits for another program's lock before it is answered
    // with "database unavailable".
    int dbBusyTimeoutMs = 200;
    std::size_t maxRoomsPerSession = 4;
    // Room lines: the largest HTML field a ChatMsg may carry, and how many lines one session
    // may send (a burst, then so many per minute); the rest are dropped.
    std::size_t chatMaxBytes = 128 * 1024;
    LineBudget chatLines;
    // Bytes of HTML one Hist carries at most; older lines are left out. 1000 long lines
    // would not fit one frame (9,999,999 bytes).
    std::size_t historyMaxBytes = 4 << 20;
    // Hits one FindHist answers with at most, newest first.
    int historySearchMaxHits = 100;
    // Event-thread time one session may use: on average per second, and in one burst. A
    // heavy command (search, lists, history, photo, logon) costs at least heavyCommandCostUs.
    int sessionWorkMsPerSecond = 100;
    int sessionWorkBurstMs = 250;
    int heavyCommandCostUs = 2000;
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
    // Failed logons: the first logonFreeFailures cost nothing, then each attempt on that
    // account or from that address waits logonDelayBaseMs, doubling up to logonDelayMaxMs.
    // Failures are forgotten logonFailureForgetMs after the last one.
    int logonFreeFailures = 3;
    int logonDelayBaseMs = 250;
    int logonDelayMaxMs = 5000;
    int logonFailureForgetMs = 15 * 60 * 1000;

    // [http]: the web host
    int httpMaxConnections = 1024;
    int httpMaxConnectionsPerAddress = 32;
    int httpHeadTimeoutMs = 5000;
    int httpIdleTimeoutMs = 15000;

    // [defaults] for new accounts
    bool paintAllowedDefault = true;
    bool echoAllowedDefault = true;
};

// Applies the INI text to config. Returns an error text, empty when fine.
std::string ApplyIni(std::string_view text, ServerConfig& config);

// Parses argv into config (reads --config as well). Returns an error text, empty when fine;
// kHelpRequested for --help (the caller prints UsageText and exits 0).
inline constexpr std::string_view kHelpRequested = "help";
std::string ParseCommandLine(int argc, char** argv, ServerConfig& config);

std::string UsageText();

}  // namespace tarnix::server
