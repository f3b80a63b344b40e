// SPDX-License-Identifier: MIT
#include "HttpRequest.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "protocol/Ascii.h"

namespace tarnix::server {
namespace {

// `c | 0x20` folds the ASCII capitals onto a to z; no other byte lands in that range, so the
// letter test takes both cases without a table.
bool IsTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
    return kExtra.find(static_cast<char>(c)) != std::string_view::npos;
}

// An empty string is not a token, so an empty method or header name is rejected.
bool IsToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
        return IsTokenChar(static_cast<unsigned char>(c));
    });
}

// Only space and tab are stripped, the blanks HTTP allows around header values.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Telling known methods apart gives unknown ones 501, while known but unserved ones can get 405
// later.
bool IsKnownMethod(std::string_view m) {
    constexpr std::array<std::string_view, 9> kMethods = {
        "GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH"};
    return std::find(kMethods.begin(), kMethods.end(), m) != kMethods.end();
}

// Next line of head without its line end; false when no line is left.
bool NextLine(std::string_view& rest, std::string_view& line) {
    // A final piece without '\n' still counts as a line, so a head passed without its blank line
    // parses too.
    if (rest.empty()) return false;
    std::size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) {
        line = rest;
        rest = {};
    } else {
        line = rest.substr(0, nl);
        rest.remove_prefix(nl + 1);
    }
    // One trailing CR is dropped, so CRLF and bare LF line ends give the same line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
}

}  // namespace

// Leading CR and LF bytes are skipped before the search, so blank lines between requests never
// count as the end of a head; a buffer of only "\r\n\r\n" gives npos. Each LF is then tested for a
// following LF or CRLF. Example: "GET / HTTP/1.1\r\n\r\n" has its first LF at 15, bytes 16 and 17
// are CR LF, so the result is 18.
std::size_t FindHeadEnd(std::string_view buf) {
    // Leading empty lines are noise some clients send between requests.
    std::size_t start = 0;
    while (start < buf.size() && (buf[start] == '\r' || buf[start] == '\n')) ++start;
    for (std::size_t i = buf.find('\n', start); i != std::string_view::npos;
         i = buf.find('\n', i + 1)) {
        if (i + 1 < buf.size() && buf[i + 1] == '\n') return i + 2;
        if (i + 2 < buf.size() && buf[i + 1] == '\r' && buf[i + 2] == '\n') return i + 3;
    }
    return std::string_view::npos;
}

// out is reset first, so on any rejection it holds defaults. The checks run in a fixed order:
// malformed input gives 400 before a wrong major version gives 505, before an unknown method gives
// 501.
int ParseRequestHead(std::string_view head, HttpRequestHead& out) {
    out = HttpRequestHead{};
    while (!head.empty() && (head.front() == '\r' || head.front() == '\n')) head.remove_prefix(1);

    std::string_view rest = head;
    std::string_view line;
    if (!NextLine(rest, line)) return 400;

    // Request line: exactly three parts separated by single blanks.
    std::size_t sp1 = line.find(' ');
    if (sp1 == std::string_view::npos) return 400;
    std::size_t sp2 = line.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) {
        return 400;
    }
    std::string_view method = line.substr(0, sp1);
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    if (!IsToken(method) || target.empty()) return 400;
    // The target may hold only visible ASCII; spaces, controls and bytes of 0x7F and above give
    // 400.
    for (char c : target) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return 400;
    }
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' ||
        version[5] < '0' || version[5] > '9' || version[7] < '0' || version[7] > '9') {
        return 400;
    }
    // Only major version 1 is served, so "HTTP/2.0" gives 505.
    if (version[5] != '1') return 505;
    // A later 1.x minor is answered as 1.1.
    out.versionMinor = version[7] == '0' ? 0 : 1;
    if (!IsKnownMethod(method)) return 501;
    out.method = std::string(method);
    out.target = std::string(target);

    int hostCount = 0;
    bool haveLength = false;
    std::string_view length;
    bool chunkedOrCoded = false;
    bool closeToken = false;
    bool keepAliveToken = false;
    while (NextLine(rest, line)) {
        // The first empty line ends the headers; anything after it is ignored.
        if (line.empty()) break;
        if (line.front() == ' ' || line.front() == '\t') return 400;  // obsolete line folding
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return 400;
        std::string_view name = line.substr(0, colon);
        // Only the value is trimmed. A blank before the colon stays in the name, fails IsToken and
        // gives 400.
        std::string_view value = TrimBlanks(line.substr(colon + 1));
        if (!IsToken(name)) return 400;
        for (char c : value) {
            auto u = static_cast<unsigned char>(c);
            // Controls other than tab, and DEL, give 400. Bytes of 0x80 and above are let through.
            if ((u < 0x20 && u != '\t') || u == 0x7F) return 400;
        }
        if (EqualsNoCase(name, "Host")) {
            ++hostCount;
        } else if (EqualsNoCase(name, "Content-Length")) {
            // At most 18 digits, so any accepted length fits a 64-bit integer, though it is never
            // converted.
            if (value.empty() || value.size() > 18 ||
                !std::all_of(value.begin(), value.end(),
                             [](char c) { return c >= '0' && c <= '9'; })) {
                return 400;
            }
            // Repeats must match as text, so "5" and "05" conflict and give 400.
            if (haveLength && value != length) return 400;
            haveLength = true;
            length = value;
        } else if (EqualsNoCase(name, "Transfer-Encoding")) {
            // Any Transfer-Encoding value, whatever it says, marks a body.
            chunkedOrCoded = true;
        } else if (EqualsNoCase(name, "Connection")) {
            // The value is a comma list; each item is trimmed and compared without regard to case.
            std::string_view tokens = value;
            while (!tokens.empty()) {
                std::size_t comma = tokens.find(',');
                std::string_view token = TrimBlanks(tokens.substr(0, comma));
                if (EqualsNoCase(token, "close")) closeToken = true;
                if (EqualsNoCase(token, "keep-alive")) keepAliveToken = true;
                if (comma == std::string_view::npos) break;
                tokens.remove_prefix(comma + 1);
            }
        }
    }
    // Both framing headers at once is the classic request-smuggling shape.
    if (haveLength && chunkedOrCoded) return 400;
    // HTTP/1.1 needs exactly one Host; HTTP/1.0 may have none, but never two.
    if (hostCount > 1 || (out.versionMinor == 1 && hostCount == 0)) return 400;

    // A length of only zeros, such as "0" or "000", means no body.
    out.hasBody =
        chunkedOrCoded || (haveLength && length.find_first_not_of('0') != std::string_view::npos);
    // close always wins. HTTP/1.1 stays open by default, and HTTP/1.0 only with keep-alive.
    // Example: 1.0 with "keep-alive, close" gives false.
    out.keepAlive = !closeToken && (out.versionMinor == 1 || keepAliveToken);
    return 0;
}

bool IsServedMethod(std::string_view method) { return method == "GET" || method == "HEAD"; }

int DecodeTargetPath(std::string_view target, std::vector<std::string>& segments,
                     bool& trailingSlash) {
    // Both outputs are reset first, so a rejected target leaves them empty and false.
    segments.clear();
    trailingSlash = false;
    std::string_view path;
    if (!target.empty() && target.front() == '/') {
        path = target;
    } else if (StartsWithNoCase(target, "http://") || StartsWithNoCase(target, "https://")) {
        // Absolute form: the authority names this host or another; either way only the path
        // selects a file.
        std::string_view afterScheme = target.substr(target.find("//") + 2);
        // The search starts after the authority. With no '/', '?' or '#' left, the path is the
        // root.
        std::size_t slash = afterScheme.find_first_of("/?#");
        path = slash == std::string_view::npos ? std::string_view("/") : afterScheme.substr(slash);
        if (path.front() != '/') path = "/";
    } else {
        return 400;
    }
    // The query and fragment are cut off before decoding, so an encoded "%3F" stays inside a
    // segment.
    path = path.substr(0, path.find_first_of("?#"));
    // This is taken from the raw path, so "/" alone sets it.
    trailingSlash = !path.empty() && path.back() == '/';

    // Each pass drops one '/' and takes the text up to the next one. Example: "/a//b/" yields "a",
    // "", "b", ""; the empty ones are dropped, leaving ["a", "b"].
    while (!path.empty()) {
        path.remove_prefix(1);  // the '/'
        std::size_t next = path.find('/');
        std::string_view raw = path.substr(0, next);
        path = next == std::string_view::npos ? std::string_view() : path.substr(next);

        std::string seg;
        seg.reserve(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) {
            char c = raw[i];
            if (c == '%') {
                // An escape needs two more characters, so "%4" at the end gives 400.
                if (i + 2 >= raw.size()) return 400;
                int hi = HexDigitValue(raw[i + 1]);
                int lo = HexDigitValue(raw[i + 2]);
                if (hi < 0 || lo < 0) return 400;
                c = static_cast<char>(hi * 16 + lo);
                i += 2;
            }
            auto u = static_cast<unsigned char>(c);
            // Decoded bytes are checked like literal ones, so "%0A" gives 400 just as a raw
            // control would.
            if (u < 0x20 || u == 0x7F) return 400;
            seg.push_back(c);
        }
        if (seg.empty()) continue;
        // This runs after decoding, so "%2E%2E" and "%2F" are caught as well. A leading dot covers
        // ".", ".." and hidden names alike.
        if (seg.front() == '.' || seg.find_first_of("/\\") != std::string::npos) return 403;
        segments.push_back(std::move(seg));
    }
    return 0;
}

std::string_view ContentTypeFor(std::string_view fileName) {
    // Only the last dot counts: "a.tar.gz" gives "gz" and thus octet-stream, as do "name." and
    // names with no dot.
    std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    std::string_view ext = fileName.substr(dot + 1);
    struct Entry {
        std::string_view ext;
        std::string_view type;
    };
    constexpr std::array<Entry, 8> kTypes = {{
        {"gif", "image/gif"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"bmp", "image/bmp"},
        {"html", "text/html"},
        {"htm", "text/html"},
        {"txt", "text/plain"},
    }};
    for (const Entry& e : kTypes) {
        if (EqualsNoCase(ext, e.ext)) return e.type;
    }
    return "application/octet-stream";
}

std::string HttpDate(std::time_t t) {
    static constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed",
                                                         "Thu", "Fri", "Sat"};
    static constexpr std::array<const char*, 12> kMonths = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    // gmtime_r fills the caller's own tm. The range checks keep the array lookups in bounds, and
    // any failure gives the epoch date.
    if (gmtime_r(&t, &tm) == nullptr || tm.tm_wday < 0 || tm.tm_wday > 6 || tm.tm_mon < 0 ||
        tm.tm_mon > 11) {
        return "Thu, 01 Jan 1970 00:00:00 GMT";
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

std::string_view ReasonPhrase(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        case 505:
            return "HTTP Version Not Supported";
        // Codes not listed get the generic phrase, so the status line is always complete.
        default:
            return "Error";
    }
}

}  // namespace tarnix::server
