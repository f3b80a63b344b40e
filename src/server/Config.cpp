// SPDX-License-Identifier: MIT
#include "server/Config.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "protocol/Ascii.h"

namespace tarnix::server {

namespace {

// Strips spaces, tabs and carriage returns from both ends, so lines from a file with CRLF endings
// parse like LF ones. It returns an owned copy, and an all-blank input gives an empty string.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return std::string(s.substr(b, e - b));
}

// Succeeds only when from_chars uses up the whole text, so "12x" and " 12" fail. A value too big
// for long long gives result_out_of_range and fails too. "-5" parses, and the callers' range
// checks then reject it where the lower bound is above it.
bool ParseLong(std::string_view text, long long& out) {
    if (text.empty()) return false;
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

// Matches case-insensitively through AsciiLower, so "YES" and "Off" are accepted. On any other
// text it returns false and leaves out as it was.
bool ParseBool(std::string_view text, bool& out) {
    const std::string t = AsciiLower(text);
    if (t == "1" || t == "true" || t == "yes" || t == "on") return out = true, true;
    if (t == "0" || t == "false" || t == "no" || t == "off") return out = false, true;
    return false;
}

}  // namespace

// Line numbers count from 1. Parsing goes on past a bad line, and only the first bad line's number
// is reported, so the whole text is always read.
IniFile IniFile::Parse(std::string_view text, int* errorLine) {
    IniFile ini;
    if (errorLine) *errorLine = 0;
    std::string section;
    int lineNo = 0;
    std::size_t pos = 0;
    // The <= lets a last line without a trailing newline be read. For "a=1" (size 3), the one pass
    // takes pos from 0 to 4 and the loop ends. For "a=1\n" a second pass reads an empty line at
    // pos 4, skips it, and sets pos to 5.
    while (pos <= text.size()) {
        const std::size_t nl = text.find('\n', pos);
        const std::string line =
            Trim(text.substr(pos, nl == std::string_view::npos ? text.npos : nl - pos));
        pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        // A comment must begin the line after trimming. Text after a value is not stripped, so "x
        // = 5 ; note" stores "5 ; note", which ParseLong then rejects.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line.front() == '[') {
            // A lone "[" also lands here, since its last character is '[' and not ']'.
            if (line.back() != ']') {
                if (errorLine && *errorLine == 0) *errorLine = lineNo;
                continue;
            }
            // "[ Server ]" becomes section "server". Keys before any header get the empty section
            // and are stored as ".key", which Get reaches only with an empty section name.
            section = AsciiLower(Trim(std::string_view(line).substr(1, line.size() - 2)));
            continue;
        }
        // Only the first '=' splits the line, so a value may itself contain '='.
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) {
            if (errorLine && *errorLine == 0) *errorLine = lineNo;
            continue;
        }
        // The key is lower-cased but the value keeps its case. A repeated key overwrites the
        // earlier one, so the last one in the file wins.
        ini.values_[section + "." + AsciiLower(Trim(std::string_view(line).substr(0, eq)))] =
            Trim(std::string_view(line).substr(eq + 1));
    }
    return ini;
}

// Does no lower-casing of its own. Callers must pass a lower-case section and key, as ApplyIni's
// literals are, or stored entries will not match.
std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    auto it = values_.find(std::string(section) + "." + std::string(key));
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Any unreadable line rejects the whole text before a single field is changed. After that, a bad
// value records only the first error while the other keys are still applied, so c may be partly
// updated when an error is returned. Absent keys keep their defaults.
std::string ApplyIni(std::string_view text, ServerConfig& c) {
    int bad = 0;
    const IniFile ini = IniFile::Parse(text, &bad);
    if (bad) return "config: cannot read line " + std::to_string(bad);

    std::string error;
    // Bounds are inclusive. An out-of-range or non-numeric value leaves the field unchanged. The
    // checked n is cast to the field's own type, so each range given must fit that type, as
    // 0..65535 does for the uint16 ports.
    auto num = [&](const char* sec, const char* key, auto& field, long long lo, long long hi) {
        auto v = ini.Get(sec, key);
        if (!v) return;
        long long n = 0;
        if (!ParseLong(*v, n) || n < lo || n > hi) {
            if (error.empty())
                error = std::string("config: [") + sec + "] " + key + " must be a number from " +
                        std::to_string(lo) + " to " + std::to_string(hi);
            return;
        }
        field = static_cast<std::remove_reference_t<decltype(field)>>(n);
    };
    // When ParseBool fails the field keeps its value. Any spelling ParseBool knows is accepted,
    // not only 1 and 0.
    auto flag = [&](const char* sec, const char* key, bool& field) {
        auto v = ini.Get(sec, key);
        if (v && !ParseBool(*v, field) && error.empty())
            error = std::string("config: [") + sec + "] " + key + " must be 1 or 0";
    };
    // Copies the value as written without checks, so "log_level =" sets an empty string.
    auto text_ = [&](const char* sec, const char* key, std::string& field) {
        if (auto v = ini.Get(sec, key)) field = *v;
    };

    num("server", "keepalive_interval_ms", c.keepAliveIntervalMs, 10, 3600000);
    num("server", "max_frame_bytes", c.maxFrameBytes, 64, 9999999);
    num("server", "max_queue_bytes", c.maxQueueBytes, 4096, 1LL << 32);
    num("server", "presence_batch_ms", c.presenceBatchMs, 0, 10000);
    num("server", "presence_writes_per_second", c.presenceWritesPerSecond, 1, 100000000);
    text_("server", "log_level", c.logLevel);
    num("server", "max_connections", c.maxConnections, 1, 1000000);
    num("server", "max_connections_per_address", c.maxConnectionsPerAddress, 1, 1000000);
    num("server", "max_logon_frame_bytes", c.maxLogonFrameBytes, 64, 9999999);
    num("server", "logon_timeout_ms", c.logonTimeoutMs, 100, 3600000);
    num("server", "frame_timeout_ms", c.frameTimeoutMs, 100, 3600000);
    num("server", "max_total_queue_bytes", c.maxTotalQueueBytes, 4096, 1LL << 40);
    num("server", "turn_budget_us", c.turnBudgetUs, 10, 1000000);
    num("server", "background_nice", c.backgroundNice, 0, 19);
    num("server", "log_lines_per_peer_per_minute", c.logLinesPerPeerPerMinute, 1, 1000000);
    text_("relay", "voice_host", c.voiceHost);
    num("relay", "voice_port", c.voiceAnnouncePort, 0, 65535);
    text_("relay", "video_host", c.videoHost);
    num("relay", "video_port", c.videoAnnouncePort, 0, 65535);
    num("relay", "voice_queue_packets", c.voiceQueuePackets, 1, 4096);
    num("relay", "video_queue_frames", c.videoQueueFrames, 1, 4096);
    num("relay", "video_max_payload_bytes", c.videoMaxPayloadBytes, 1024, 9999999);
    text_("media", "access_code", c.mediaAccessCode);
    text_("banners", "web_base_url", c.webBaseUrl);
    num("banners", "count_batch", c.bannerCountBatch, 1, 1000000);
    num("envelope", "header_addend", c.envelope.headerAddend, 0, 255);
    num("envelope", "scramble_addend", c.envelope.scrambleAddend, 0, 255);
    num("envelope", "offset_min", c.envelope.offsetMin, 1, 99);
    num("envelope", "offset_max", c.envelope.offsetMax, 1, 99);
    num("envelope", "key_pool_size", c.keyPoolSize, 1, 65536);
    num("envelope", "key_pool_refresh_every", c.keyPoolRefreshEvery, 1, 1 << 30);
    num("limits", "find_max_hits", c.findMaxHits, 1, 100000);
    num("limits", "photo_max_bytes", c.photoMaxBytes, 0, 4 << 20);
    num("limits", "history_max_lines", c.historyMaxLines, 1, 1000000);
    num("limits", "history_flush_ms", c.historyFlushMs, 0, 60000);
    num("limits", "keep_unconfirmed_ms", c.keepUnconfirmedMs, 0, 60000);
    num("limits", "waiting_max_messages", c.waitingMaxMessages, 1, 1000000);
    num("limits", "waiting_max_bytes", c.waitingMaxBytes, 1024, 1LL << 32);
    num("limits", "db_busy_timeout_ms", c.dbBusyTimeoutMs, 0, 60000);
    num("limits", "max_rooms_per_session", c.maxRoomsPerSession, 1, 1000);
    num("limits", "chat_max_bytes", c.chatMaxBytes, 1, 9999999);
    num("limits", "picture_max_bytes", c.pictureMaxBytes, 1, 9999999);
    num("limits", "chat_burst_lines", c.chatLines.burst, 1, 1000000);
    num("limits", "chat_lines_per_minute", c.chatLines.perMinute, 0, 100000000);
    // history_max_reply_bytes is the older spelling of history_max_bytes.
    num("limits", "history_max_reply_bytes", c.historyMaxBytes, 1024, 9000000);
    // Both spellings set the same field and this line runs second, so the newer key wins when both
    // are present: reply_bytes=2000000 with max_bytes=3000000 gives 3000000.
    num("limits", "history_max_bytes", c.historyMaxBytes, 1024, 9000000);
    num("limits", "history_search_max_hits", c.historySearchMaxHits, 1, 10000);
    num("limits", "session_work_ms_per_second", c.sessionWorkMsPerSecond, 1, 1000);
    num("limits", "session_work_burst_ms", c.sessionWorkBurstMs, 1, 60000);
    num("limits", "heavy_command_cost_us", c.heavyCommandCostUs, 0, 10000000);
    num("security", "pbkdf2_iterations", c.pbkdf2Iterations, 1, 100000000);
    num("security", "hash_threads", c.hashThreads, 0, 64);
    num("security", "logon_free_failures", c.logonFreeFailures, 0, 1000);
    num("security", "logon_delay_base_ms", c.logonDelayBaseMs, 0, 600000);
    num("security", "logon_delay_max_ms", c.logonDelayMaxMs, 0, 600000);
    num("security", "logon_failure_forget_ms", c.logonFailureForgetMs, 1000, 86400000);
    num("http", "max_connections", c.httpMaxConnections, 1, 1000000);
    num("http", "max_connections_per_address", c.httpMaxConnectionsPerAddress, 1, 1000000);
    num("http", "head_timeout_ms", c.httpHeadTimeoutMs, 100, 3600000);
    num("http", "idle_timeout_ms", c.httpIdleTimeoutMs, 100, 3600000);
    flag("defaults", "paint_allowed", c.paintAllowedDefault);
    flag("defaults", "echo_allowed", c.echoAllowedDefault);
    // Compares the final values, defaults included, and runs only when no earlier error was
    // recorded. For example, offset_min=50 with offset_max=40 fails here even though each value
    // passed its own range check.
    if (error.empty() && c.envelope.offsetMin > c.envelope.offsetMax)
        error = "config: [envelope] offset_min is above offset_max";
    // This check runs whether or not the file set access_code, so the value held before ApplyIni
    // is checked as well.
    if (error.empty() && !ValidMediaAccessCode(c.mediaAccessCode))
        error = "config: [media] access_code must be seven printable ASCII characters";
    return error;
}

// The text ends with a newline, so callers can append it to an error line or print it as it is.
std::string UsageText() {
    return "usage: tarnixd --bind ADDR --chat-port N --voice-port N --video-port N "
           "--http-port N --db FILE [--config FILE] [--seed-demo] [--www DIR]\n"
           "       tarnixd --help\n"
           "Settings beyond these come from the INI file given with --config "
           "(see docs/SERVER.md).\n";
}

// argv[0] is skipped. A repeated flag overwrites its earlier value. The INI file is applied only
// after every flag is read, and ApplyIni sets none of the command-line fields, so flags and file
// never compete for a field.
std::string ParseCommandLine(int argc, char** argv, ServerConfig& c) {
    bool haveDb = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Consumes the next argument by advancing i, whatever it looks like, so in "--bind --db"
        // the text "--db" becomes the bind address.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        // Takes the next argument and accepts 0 to 65535. Text that is not a number, or a missing
        // argument, makes it return false.
        auto port = [&](std::uint16_t& out) -> bool {
            std::string v;
            long long n = 0;
            if (!value(v) || !ParseLong(v, n) || n < 0 || n > 65535) return false;
            out = static_cast<std::uint16_t>(n);
            return true;
        };
        std::string v;
        bool ok = true;
        // Returns before the --db requirement is checked, so "--help" alone succeeds in asking for
        // help. Arguments after it are not examined.
        if (arg == "--help" || arg == "-h") return std::string(kHelpRequested);
        if (arg == "--bind")
            ok = value(c.bindAddress);
        else if (arg == "--chat-port")
            ok = port(c.chatPort);
        else if (arg == "--voice-port")
            ok = port(c.voicePort);
        else if (arg == "--video-port")
            ok = port(c.videoPort);
        else if (arg == "--http-port")
            ok = port(c.httpPort);
        else if (arg == "--db")
            ok = value(v), c.dbPath = v, haveDb = true;
        else if (arg == "--config")
            ok = value(v), c.configPath = v;
        else if (arg == "--www")
            ok = value(v), c.wwwRoot = v;
        else if (arg == "--seed-demo")
            c.seedDemo = true;
        else
            return "unknown option " + std::string(arg) + "\n" + UsageText();
        // A failed value() for --db returns here, so the empty path and haveDb set by the comma
        // expression are never used.
        if (!ok) return "bad or missing value for " + std::string(arg) + "\n" + UsageText();
    }
    // haveDb catches an absent flag, and the emptiness test catches an explicit empty argument
    // such as --db "".
    if (!haveDb || c.dbPath.empty()) return "--db FILE is required\n" + UsageText();
    if (!c.configPath.empty()) {
        // The whole file is read in binary mode. Carriage returns are still handled, because Trim
        // removes them from each line.
        std::ifstream in(c.configPath, std::ios::binary);
        if (!in) return "cannot read config file " + c.configPath.string();
        std::ostringstream text;
        text << in.rdbuf();
        // On error, c already holds the command-line values and whatever INI values were applied
        // before it.
        std::string error = ApplyIni(text.str(), c);
        if (!error.empty()) return error;
    }
    // An empty string means success, the same convention ApplyIni uses.
    return {};
}

}  // namespace tarnix::server
