// SPDX-License-Identifier: MIT
#include "storage/Language.h"

#include <system_error>
#include <vector>

#include "protocol/Ascii.h"
#include "storage/FileHelpers.h"

namespace tarnix {

namespace fs = std::filesystem;

namespace {

// A language name becomes part of a path: it must stay a plain file name.
bool PlainName(std::string_view name) {
    // The view is built with length 3 so the NUL byte is part of the set; a plain literal would
    // stop at it. Any "..", even inside a longer name, is refused.
    return !name.empty() && name.find_first_of(std::string_view("/\\\0", 3)) == name.npos &&
           name.find("..") == name.npos;
}

fs::path LanguageFile(const fs::path& programDir, std::string_view lowerName) {
    return programDir / "Data/Lang" / (std::string(lowerName) + ".txt");
}

}  // namespace

void FillLanguageTable(LanguageTable& table, std::string_view text) {
    // Every entry is cleared first, so texts from a previously loaded, longer file do not survive
    // where the new file has fewer lines.
    for (auto& entry : table) entry.clear();
    std::vector<std::string> lines = SplitTextLines(text);
    // Stops at the shorter of the two: a file of 1500 lines fills all 1024 entries, one of 10
    // lines fills entries 0 to 9 and leaves the rest empty.
    for (std::size_t i = 0; i < lines.size() && i < table.size(); ++i) {
        table[i] = std::move(lines[i]);
    }
}

bool LoadLanguage(const fs::path& programDir, std::string& languageName, LanguageTable& table) {
    // The name is lowered for the check and the file lookup, but the caller's languageName keeps
    // its case when the load succeeds.
    std::string lower = AsciiLower(languageName);
    std::optional<std::string> text;
    // A name that is not plain never reaches the disk; text stays empty and the english fallback
    // below is taken.
    if (PlainName(lower)) text = ReadFileBytes(LanguageFile(programDir, lower));
    if (text) {
        FillLanguageTable(table, *text);
        return true;
    }
    // The name falls back to english: so do the texts, or every one of them would be blank.
    languageName = "english";
    // When english.txt is missing too, the table keeps whatever it held before this call, yet the
    // name is still set to english and the result is still false.
    if (std::optional<std::string> english = ReadFileBytes(LanguageFile(programDir, "english")))
        FillLanguageTable(table, *english);
    return false;
}

std::string SystemLanguageName(std::string_view localeDisplayName, const fs::path& programDir) {
    // Keeps the text before the first space: "English (United States)" gives "English"; with no
    // space, find returns npos and the whole name is kept.
    std::string_view name = localeDisplayName.substr(0, localeDisplayName.find(' '));
    std::string result;
    // The Arabic name in the Arabic ANSI code page, and the same in UTF-8, which is
    // how this platform spells locale names.
    if (name == "\xC7\xE1\xDA\xD1\xC8\xED\xC9" ||
        name == "\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9" || name == "Arabic") {
        result = "arabic";
    } else {
        result = AsciiLower(name);
    }
    std::error_code ec;
    // The error_code overload keeps a failed file check from throwing; such a failure counts as no
    // file, as does a name that could leave the folder.
    if (!PlainName(result) || !fs::is_regular_file(LanguageFile(programDir, result), ec)) {
        return "english";
    }
    return result;
}

std::string KeyName(int code) {
    // Digits and capital letters name themselves (65 gives "A"); the keypad range 96 to 105 below
    // gives NUMPAD0 to NUMPAD9.
    if (code >= 48 && code <= 57) return std::string(1, static_cast<char>(code));
    if (code >= 65 && code <= 90) return std::string(1, static_cast<char>(code));
    // append(): GCC 12 at -O3 sees a false overlap (-Wrestrict) in "literal" + std::string.
    if (code >= 96 && code <= 105) return std::string("NUMPAD").append(std::to_string(code - 96));
    // The code minus 111: 112 gives F1 and 123 gives F12.
    if (code >= 112 && code <= 123) return std::string("F").append(std::to_string(code - 111));
    switch (code) {
        case 3:
            return "CANCEL";
        case 8:
            return "BACK";
        case 9:
            return "TAB";
        case 12:
            return "CLEAR";
        case 16:
            return "SHIFT";
        case 17:
            return "CONTROL";
        case 18:
            return "MENU";
        case 19:
            return "PAUSE";
        case 20:
            return "CAPITAL";
        case 27:
            return "ESCAPE";
        case 32:
            return "SPACE";
        case 33:
            return "PRIOR";
        case 34:
            return "NEXT";
        case 35:
            return "END";
        case 36:
            return "HOME";
        case 37:
            return "LEFT";
        case 38:
            return "UP";
        case 39:
            return "RIGHT";
        case 40:
            return "DOWN";
        case 41:
            return "SELECT";
        case 43:
            return "EXECUTE";
        case 44:
            return "SNAPSHOT";
        case 45:
            return "INSERT";
        case 46:
            return "DELETE";
        case 47:
            return "HELP";
        case 106:
            return "MULTIPLY";
        case 107:
            return "ADD";
        case 108:
            return "SEPARATOR";
        case 109:
            return "SUBTRACT";
        case 110:
            return "DECIMAL";
        case 111:
            return "DIVIDE";
        case 144:
            return "NUMLOCK";
        case 145:
            return "SCROLL";
        // Codes outside every range and case, such as 42 or 200, give an empty name.
        default:
            return {};
    }
}

bool WritePageTemplates(const fs::path& programDir, std::string_view pageColorText) {
    const std::string color(pageColorText);
    const std::string page = "<HTML><BODY bgcolor=\"" + color + "\" topmargin=\"0\">";
    // Each write comes before && ok, so an earlier failure does not short-circuit the later
    // writes; ok only records that one of them failed.
    bool ok = WriteTextLines(programDir / "Data/msg.html", {page});
    ok = WriteTextLines(programDir / "Data/chat.html", {page}) && ok;

    const std::string body = "<BODY bgcolor=\"" + color + "\" topmargin=\"0\">";
    std::vector<std::string> themed = {"smile.html"};
    // smile.html plus 1.html to 20.html, 21 pages in all.
    for (int i = 1; i <= 20; ++i) themed.push_back(std::to_string(i) + ".html");
    for (const auto& name : themed) {
        const fs::path file = programDir / "Data" / name;
        auto lines = ReadTextLines(file);
        // A page without a second line has no body line to recolour; it is left alone.
        if (!lines || lines->size() < 2) continue;
        (*lines)[1] = body;
        ok = WriteTextLines(file, *lines) && ok;
    }
    return ok;
}

}  // namespace tarnix
