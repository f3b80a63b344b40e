// SPDX-License-Identifier: MIT
#include "history/HistoryText.h"

#include <array>
#include <utility>

#include "protocol/Ascii.h"

namespace tarnix {

namespace {

// Only these four bytes count as blanks, so other control bytes pass through as text.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The ascii tokenizer splits on every ASCII byte that is not a letter or digit and keeps
// every byte of 128 or more inside a token.
bool IsTokenByte(char c) {
    // Bytes of 0x80 and above count as token bytes, so a multi-byte character stays inside a word.
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

void AppendBlank(std::string& out) {
    // No blank goes to an empty output or after another blank, so any run of blanks, breaking tags
    // and &nbsp; leaves exactly one space.
    if (!out.empty() && out.back() != ' ') out += ' ';
}

// Tags whose start or end breaks a line.
bool BreaksLine(std::string_view tag) {
    std::string name;
    // The tag name is read after an optional '/' and stops at the first non-token byte: "/TD"
    // gives "td", "br/" gives "br", and "div class=x" gives "div".
    std::size_t i = tag.starts_with('/') ? 1 : 0;
    for (; i < tag.size() && IsTokenByte(tag[i]); ++i) name += AsciiLower(tag[i]);
    static constexpr std::array<std::string_view, 8> kBreaks = {"br", "p",  "div", "li",
                                                                "tr", "td", "hr",  "table"};
    // The whole name must match, so "pre" or "tbody" does not count as "p" or "table".
    for (std::string_view b : kBreaks)
        if (name == b) return true;
    return false;
}

}  // namespace

std::string HtmlToText(std::string_view html) {
    static constexpr std::array<std::pair<std::string_view, char>, 6> kEntities = {{
        {"&amp;", '&'},
        {"&lt;", '<'},
        {"&gt;", '>'},
        {"&quot;", '"'},
        {"&#39;", '\''},
        {"&nbsp;", ' '},
    }};
    std::string out;
    out.reserve(html.size());
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t end = html.find('>', i + 1);
            // For "a<b" no '>' follows, so the result is "a".
            if (end == std::string_view::npos) break;  // a cut tag: the rest is markup
            // "one<br>two" becomes "one two", while a non-breaking tag joins its neighbours:
            // "a<b>c" becomes "ac".
            if (BreaksLine(html.substr(i + 1, end - i - 1))) AppendBlank(out);
            i = end + 1;
            continue;
        }
        if (c == '&') {
            bool decoded = false;
            for (const auto& [name, value] : kEntities) {
                // Matching ignores case, so "&AMP;" decodes too; an entity not in the table, such
                // as "&eacute;", is not decoded and its '&' is copied as plain text.
                if (StartsWithNoCase(html.substr(i), name)) {
                    if (value == ' ')
                        AppendBlank(out);
                    else
                        out += value;
                    i += name.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        if (IsBlank(c))
            AppendBlank(out);
        else
            out += c;
        ++i;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.front() == ' ') out.erase(0, 1);
    return out;
}

std::string HistoryMatchQuery(std::string_view words) {
    std::string query;
    std::size_t i = 0;
    while (i < words.size()) {
        while (i < words.size() && IsBlank(words[i])) ++i;
        const std::size_t start = i;
        while (i < words.size() && !IsBlank(words[i])) ++i;
        const std::string_view word = words.substr(start, i - start);
        bool hasToken = false;
        for (char c : word) hasToken = hasToken || IsTokenByte(c);
        // A word with no letter, digit or high byte, such as "-" or "*", is dropped: "foo - bar"
        // gives "foo" "bar" as two quoted phrases.
        if (!hasToken) continue;
        // Phrases are separated by a single space, which FTS5 reads as an implicit AND.
        if (!query.empty()) query += ' ';
        query += '"';
        for (char c : word) {
            // A quote inside a word is doubled, so he"y becomes "he""y".
            if (c == '"') query += '"';
            query += c;
        }
        query += '"';
    }
    return query;
}

std::string SafeSaveBaseName(std::string_view title) {
    std::string out;
    for (char c : title) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes, DEL, and characters that are path separators or reserved in Windows file
        // names are dropped.
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' ||
            c == '"' || c == '<' || c == '>' || c == '|')
            continue;
        out += c;
    }
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(0, 1);
    while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
    // The name is cut to 100 bytes.
    if (out.size() > 100) out.resize(100);
    return out.empty() ? std::string("History") : out;
}

std::string WithHtmSuffix(std::string_view path) {
    // Only '/' separates folders: "/home/u.d/log" gets ".htm" because "log" has no dot, while
    // "notes.txt" stays as it is.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string out(path);
    if (name.find('.') == std::string_view::npos) out += ".htm";
    return out;
}

}  // namespace tarnix
