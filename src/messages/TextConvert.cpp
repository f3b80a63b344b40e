// SPDX-License-Identifier: MIT
#include "messages/TextConvert.h"

#include <algorithm>
#include <vector>

#include "protocol/Ascii.h"

namespace tarnix {
namespace {

// The caps count '<' and '>' separately in one pass, so the 101st '<' survives even when '>'
// removals remain, and a paste of any length costs one linear pass.
constexpr int MaxAngleRemovals = 100;
constexpr int MaxLinks = 100;
constexpr int MaxImages = 100;

bool EndsWith(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Half-open byte range [begin, end) of one image word in the input text.
struct Span {
    std::size_t begin;
    std::size_t end;
};

// Last blank in [floor, pos), or floor when there is none: where an image word begins.
std::size_t WordStart(std::string_view text, std::size_t floor, std::size_t pos) {
    // Returns the index just after the blank; for "see a.gif" with pos 5 it returns 4, so the word
    // is "a.gif".
    for (std::size_t i = pos; i > floor; --i) {
        if (text[i - 1] == ' ') return i;
    }
    return floor;
}

struct SmileyCode {
    std::string_view code;
    int image;
};

// Rows are tried in this order, so ":))" comes before ":)" and takes ":))" whole as picture 16
// instead of picture 1 followed by ")"; ":((" likewise comes before ":(".
constexpr SmileyCode SmileyTable[] = {
    {"|01", 1},  {"|02", 2},  {"|03", 3},   {"|04", 4},  {"|05", 5},  {"|06", 6},  {"|07", 7},
    {"|08", 8},  {"|09", 9},  {"|10", 10},  {"|11", 11}, {"|12", 12}, {"|13", 13}, {"|14", 14},
    {"|15", 15}, {"|16", 16}, {":))", 16},  {":)", 1},   {";)", 3},   {":-)", 1},  {":((", 14},
    {":(", 2},   {":*", 15},  {":-\\", 13}, {":-/", 13}, {":p", 4},   {":P", 4},   {":-P", 4},
};

// A piece of the text being converted: either a stretch of the original html that may
// still hold codes, or an inserted tag (image >= 1), which is never searched again.
struct Piece {
    std::size_t begin;
    std::size_t end;
    // Zero for original text; for a tag, begin and end are left at 0 and unused.
    int image;
};

}  // namespace

std::string StripAngles(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    int lessLeft = MaxAngleRemovals;
    int greaterLeft = MaxAngleRemovals;
    for (char c : text) {
        if (c == '<' && lessLeft > 0) {
            --lessLeft;
            continue;
        }
        if (c == '>' && greaterLeft > 0) {
            --greaterLeft;
            continue;
        }
        out.push_back(c);
    }
    // The three-byte tail is checked first, so "x\r\n\r\n " loses both endings.
    if (EndsWith(out, "\r\n ")) out.resize(out.size() - 3);
    if (EndsWith(out, "\r\n")) out.resize(out.size() - 2);
    return out;
}

std::string LinkKeyword(std::string_view text, std::string_view keyword) {
    std::string out;
    out.reserve(text.size() + 64);
    std::size_t pos = 0;
    // After 100 links the rest of the text is copied unchanged; a keyword found again is still
    // searched from end, so links never overlap.
    for (int links = 0; links < MaxLinks; ++links) {
        const std::size_t start = FindNoCase(text, keyword, pos);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view link = text.substr(start, end - start);
        out.append(text.substr(pos, start - pos));
        out.append("<a href=\"").append(link).append("\">").append(link).append("</a>");
        pos = end;
    }
    out.append(text.substr(pos));
    return out;
}

std::string LinkHttp(std::string_view text) { return LinkKeyword(text, "http://"); }
std::string LinkFtp(std::string_view text) { return LinkKeyword(text, "ftp://"); }
std::string LinkMailto(std::string_view text) { return LinkKeyword(text, "mailto:"); }

std::string LinkImages(std::string_view text) {
    std::vector<Span> words;
    std::size_t pos = 0;
    std::size_t floor = 0;
    while (words.size() < MaxImages) {
        const std::size_t ext = FindNoCase(text, ".gif", pos);
        if (ext == std::string_view::npos) break;
        words.push_back({WordStart(text, floor, ext), ext + 4});
        // Raising floor to the end of this word keeps the next word from starting inside it: in
        // "a.gifb.gif" the words are [0,5) and [5,10).
        floor = pos = ext + 4;
    }
    const std::size_t gifCount = words.size();

    // ".jpg" words may not reach into a ".gif" word, nor be found inside one.
    std::size_t gif = 0;
    pos = 0;
    floor = 0;
    // The size test counts the ".gif" words too, so both kinds share the one cap of 100.
    while (words.size() < MaxImages) {
        const std::size_t ext = FindNoCase(text, ".jpg", pos);
        if (ext == std::string_view::npos) break;
        while (gif < gifCount && words[gif].end <= ext) floor = std::max(floor, words[gif++].end);
        // The next ".gif" word starts before this extension ends, so the ".jpg" lies in it or runs
        // into it; searching resumes one byte further.
        if (gif < gifCount && words[gif].begin < ext + 4) {
            pos = ext + 1;
            continue;
        }
        words.push_back({WordStart(text, floor, ext), ext + 4});
        floor = pos = ext + 4;
    }
    // The spans are disjoint, so after sorting each begin is at or past the previous end and the
    // copy below never steps backwards.
    std::sort(words.begin(), words.end(),
              [](const Span& a, const Span& b) { return a.begin < b.begin; });

    std::string out;
    // Each word adds exactly 12 bytes: 10 for the opening `<img src="` and 2 for the closing `">`.
    out.reserve(text.size() + words.size() * 12);
    pos = 0;
    for (const Span& w : words) {
        out.append(text.substr(pos, w.begin - pos));
        out.append("<img src=\"").append(text.substr(w.begin, w.end - w.begin)).append("\">");
        pos = w.end;
    }
    out.append(text.substr(pos));
    return out;
}

std::string SmileyTag(int n, const SmileySource& source) {
    const std::string name = "Smile" + std::to_string(n) + ".gif\">";
    // The range check comes before indexing local; numbers outside 1..16 always get the web-host
    // form.
    if (n >= 1 && n <= 16 && source.local[static_cast<std::size_t>(n - 1)]) {
        // A POSIX program folder already starts with "/", which the "file:///" carries.
        std::string_view dir = source.programDir;
        if (!dir.empty() && dir.front() == '/') dir.remove_prefix(1);
        std::string tag = "<img src=\"file:///";
        tag.append(dir).append("WebPages/Images/").append(name);
        return tag;
    }
    return "<img src=\"http://" + source.webHost + "/smiles/" + name;
}

std::string SmileysToImages(std::string_view html, const SmileySource& source) {
    std::vector<Piece> pieces{{0, html.size(), 0}};
    std::vector<Piece> next;
    for (const SmileyCode& row : SmileyTable) {
        // Pieces are cut from the original text, so a code absent there is absent in them.
        if (html.find(row.code) == std::string_view::npos) continue;
        // Each row rebuilds the piece list, splitting only text pieces; since text on either side
        // of a tag sits in separate pieces, no code can be matched across an inserted tag.
        next.clear();
        for (const Piece& p : pieces) {
            if (p.image != 0) {
                next.push_back(p);
                continue;
            }
            const std::string_view part = html.substr(p.begin, p.end - p.begin);
            std::size_t from = 0;
            // Matches are found left to right without overlap, each resuming after the previous
            // code.
            for (std::size_t at; (at = part.find(row.code, from)) != std::string_view::npos;) {
                if (at > from) next.push_back({p.begin + from, p.begin + at, 0});
                next.push_back({0, 0, row.image});
                from = at + row.code.size();
            }
            if (from < part.size()) next.push_back({p.begin + from, p.end, 0});
        }
        pieces.swap(next);
    }

    // Each picture's tag is built once and reused; the first pass also sums the exact output
    // length for the reserve below.
    std::array<std::string, 16> tags;
    std::size_t size = 0;
    for (const Piece& p : pieces) {
        if (p.image == 0) {
            size += p.end - p.begin;
            continue;
        }
        std::string& tag = tags[static_cast<std::size_t>(p.image - 1)];
        if (tag.empty()) tag = SmileyTag(p.image, source);
        size += tag.size();
    }
    // Tags make the text many times longer; one allocation spares the regrowth copies.
    std::string out;
    out.reserve(size);
    for (const Piece& p : pieces) {
        if (p.image == 0) {
            out.append(html.substr(p.begin, p.end - p.begin));
        } else {
            out.append(tags[static_cast<std::size_t>(p.image - 1)]);
        }
    }
    return out;
}

std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Also true after a replaced ")", whose "&#41;" ends in ";" as well, so "&))" becomes
    // "&amp;&#41;&#41;".
    bool afterEntity = false;
    for (char c : text) {
        const char* entity = nullptr;
        switch (c) {
            case '&':
                entity = "&amp;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case ')':
                // An entity's ";" and this ")" would read as a smiley code.
                if (afterEntity) entity = "&#41;";
                break;
            default:
                break;
        }
        afterEntity = entity != nullptr;
        if (entity) {
            out.append(entity);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string ImageFileName(std::string_view pathOrUrl) {
    // Both separators count, so a name ending in a separator comes back empty.
    const std::size_t cut = pathOrUrl.find_last_of("/\\");
    if (cut == std::string_view::npos) return std::string(pathOrUrl);
    return std::string(pathOrUrl.substr(cut + 1));
}

std::string SafeFileName(std::string_view pathOrUrl) {
    const std::string base = ImageFileName(pathOrUrl);
    std::string clean;
    clean.reserve(base.size());
    for (char c : base) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes 0x80 and above pass, since the text is single-byte in any code page.
        if (b >= 0x20 && b != 0x7F) clean.push_back(c);
    }
    // Dropping ".." pairs left to right leaves runs of dots shorter than two.
    std::string out;
    out.reserve(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) {
        // Trace: "a...b" drops the first pair and keeps the third dot, giving "a.b"; "...." gives
        // an empty name.
        if (clean[i] == '.' && i + 1 < clean.size() && clean[i + 1] == '.') {
            ++i;
            continue;
        }
        out.push_back(clean[i]);
    }
    // A lone "." would name the folder itself.
    if (out == ".") out.clear();
    return out;
}

bool IsOpenableLink(std::string_view url) {
    while (!url.empty() && static_cast<unsigned char>(url.front()) <= 0x20) url.remove_prefix(1);
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string scheme = AsciiLower(url.substr(0, colon));
    return scheme == "http" || scheme == "https" || scheme == "ftp" || scheme == "mailto";
}

std::string SizeText(std::uint64_t bytes, char decimalSeparator) {
    constexpr std::uint64_t KiB = 1024;
    constexpr std::uint64_t MiB = KiB * 1024;
    constexpr std::uint64_t GiB = MiB * 1024;
    // The limits are inclusive: 1024 stays "1024B", 1025 is shown in kB, and 1048576 as
    // "1024.00kB".
    if (bytes <= KiB) return std::to_string(bytes) + "B";
    std::uint64_t unit = GiB;
    const char* unitName = "GB";
    if (bytes <= MiB) {
        unit = KiB;
        unitName = "kB";
    } else if (bytes <= GiB) {
        unit = MiB;
        unitName = "MB";
    }
    // Integer hundredths, so neither the C locale nor float rounding picks the digits.
    const std::uint64_t whole = bytes / unit;
    // Rounds half up; for 3670016 bytes the remainder 524288 gives (52428800 + 524288) / 1048576 =
    // 50, so "3.50MB". The product stays below 2^37, far from overflow.
    std::uint64_t hundredths = ((bytes % unit) * 100 + unit / 2) / unit;
    std::uint64_t units = whole;
    // Rounding can reach a whole unit: 2047 bytes give 1 and 100 hundredths, carried to "2.00kB".
    if (hundredths == 100) {
        ++units;
        hundredths = 0;
    }
    std::string text = std::to_string(units);
    text.push_back(decimalSeparator);
    if (hundredths < 10) text.push_back('0');
    text.append(std::to_string(hundredths)).append(unitName);
    return text;
}

}  // namespace tarnix
