// SPDX-License-Identifier: MIT
#include "storage/Settings.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "protocol/pub.h"
#include "storage/FileHelpers.h"

namespace tarnix {

namespace fs = std::filesystem;

namespace {

const std::string& LineAt(const std::vector<std::string>& lines, std::size_t i) {
    static const std::string empty;
    // A missing line reads as an empty string, so a short file parses like one whose later lines
    // are blank.
    return i < lines.size() ? lines[i] : empty;
}

// Ports are 16-bit; a number outside that range is a broken file, not a port.
std::uint16_t PortFromText(std::string_view text) {
    std::int32_t v = SafeStrToInt(text);
    // Zero, negatives and anything above 65535 all give 0, the no-port value.
    return v > 0 && v <= 65535 ? static_cast<std::uint16_t>(v) : 0;
}

}  // namespace

std::optional<OptSettings> ReadOptFile(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kOptFile);
    if (!lines) return std::nullopt;
    OptSettings opt;
    opt.savedAccountIndex = SafeStrToInt(LineAt(*lines, 0));
    // Only the exact text "1" turns saving on; "yes" or " 1" leave it off.
    opt.savePassword = LineAt(*lines, 1) == "1";
    return opt;
}

OptSettings LoadOptSettings(const fs::path& programDir) {
    if (auto opt = ReadOptFile(programDir)) return *opt;
    // Passwords are saved from the next start on; this run keeps the safe values.
    WriteTextLines(programDir / kOptFile, {"", "1"});
    return OptSettings{};
}

bool SetSettingsLine(const fs::path& programDir, int index, std::string_view text) {
    if (index < 0) return false;
    const fs::path file = programDir / kOptFile;
    auto lines = ReadTextLines(file);
    std::error_code ec;
    if (!lines) {
        // The error_code overload does not throw; a failed check is treated as no file, and a
        // fresh file is written.
        if (fs::exists(file, ec)) return false;  // present but unreadable: keep it
        // Index 2 with text "x" gives the lines "", "" and "x".
        std::vector<std::string> fresh(static_cast<std::size_t>(index));
        fresh.emplace_back(text);
        return WriteTextLines(file, fresh);
    }
    // An existing file with fewer than index + 1 lines is not extended.
    if (static_cast<std::size_t>(index) >= lines->size()) return false;
    (*lines)[static_cast<std::size_t>(index)] = std::string(text);
    return WriteTextLines(file, *lines);
}

int CharsetFromText(std::string_view text) {
    // from_chars accepts a minus but not a plus, so one leading plus is stripped: "+204" gives
    // 204, "-3" gives -3, and a lone "+" gives 1.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 1;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text, as in "12a", and numbers that overflow an int both fall back to 1.
    if (ec != std::errc() || end != text.data() + text.size()) return 1;
    return value;
}

FontFile DefaultFontFile(std::string systemLanguage) {
    FontFile f;
    f.languageName = std::move(systemLanguage);
    f.charset = 1;
    f.skinFontValue = 1;
    f.name = "Tahoma";
    f.labelSize = 8;
    f.buttonSize = 8;
    f.editSize = 8;
    f.titleSize = 10;
    return f;
}

std::optional<FontFile> ReadFontFile(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kFontFile);
    if (!lines) return std::nullopt;
    FontFile f;
    f.languageName = LineAt(*lines, 0);
    f.charset = CharsetFromText(LineAt(*lines, 1));
    f.skinFontValue = SafeStrToInt(LineAt(*lines, 1));
    f.name = LineAt(*lines, 2);
    int* sizes[] = {&f.labelSize, &f.buttonSize, &f.editSize, &f.titleSize};
    for (std::size_t i = 0; i < 4; ++i) {
        if (i + 3 < lines->size()) *sizes[i] = SafeStrToInt((*lines)[i + 3]);
    }
    return f;
}

bool WriteFontFile(const fs::path& programDir, const FontFile& f) {
    return WriteTextLines(
        programDir / kFontFile,
        {f.languageName, std::to_string(f.charset), f.name, std::to_string(f.labelSize),
         std::to_string(f.buttonSize), std::to_string(f.editSize), std::to_string(f.titleSize)});
}

FontFile LoadFontSettings(const fs::path& programDir, const std::string& systemLanguage) {
    if (auto f = ReadFontFile(programDir)) return *f;
    FontFile f = DefaultFontFile(systemLanguage);
    // A failed write is ignored; the defaults are used for this run either way.
    WriteFontFile(programDir, f);
    return f;
}

std::optional<AddrFile> ReadAddrFile(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kAddrFile);
    if (!lines) return std::nullopt;
    AddrFile a;
    a.webHost = LineAt(*lines, 0);
    a.serverHost = LineAt(*lines, 1);
    a.serverPort = PortFromText(LineAt(*lines, 2));
    a.filePort = PortFromText(LineAt(*lines, 3));
    return a;
}

HotkeyFile ReadHotkeyFile(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kHotkeyFile);
    // A missing file gives key code 0, which means no hotkey.
    if (!lines) return {};
    return HotkeyFile{SafeStrToInt(LineAt(*lines, 0)), LineAt(*lines, 1)};
}

bool WriteHotkeyFile(const fs::path& programDir, const HotkeyFile& hotkey) {
    // Without a modifier the file has no second line.
    std::vector<std::string> lines{std::to_string(hotkey.keyCode)};
    if (!hotkey.modifier.empty()) lines.push_back(hotkey.modifier);
    return WriteTextLines(programDir / kHotkeyFile, lines);
}

std::string ReadEchoPresetName(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kEchoPresetFile);
    // Only a missing file gives the default name; a file with no lines gives an empty one.
    if (!lines) return "Reverb.Distance Echo";
    return LineAt(*lines, 0);
}

VoiceProcFile ReadVoiceProcFile(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kVoiceProcFile);
    if (!lines) return {};
    // Exactly "1" means on; a missing line reads as empty and so as off.
    const auto on = [&](std::size_t index) { return LineAt(*lines, index) == "1"; };
    return VoiceProcFile{on(0), on(1), on(2)};
}

bool WriteVoiceProcFile(const fs::path& programDir, const VoiceProcFile& choices) {
    const auto line = [](bool on) { return std::string(on ? "1" : "0"); };
    // Written in the order ReadVoiceProcFile reads them: low latency, noise suppression, echo
    // cancellation.
    return WriteTextLines(
        programDir / kVoiceProcFile,
        {line(choices.lowLatency), line(choices.noiseSuppression), line(choices.echoCancellation)});
}

const char* CodecNameOfLanguage(std::string_view locale) {
    // Language, script and territory come before the encoding and the modifier.
    const std::size_t at = locale.find('@');
    const std::string_view modifier = at == std::string_view::npos ? "" : locale.substr(at + 1);
    // Everything before the first '.' or '@' is split on '_' or '-' and lower-cased: "zh_TW.UTF-8"
    // gives {"zh", "tw"}, "pt-BR" gives {"pt", "br"}.
    const std::string_view tags = locale.substr(0, locale.find_first_of(".@"));
    // parts starts with one empty string, so an empty locale has language "" and ends at
    // windows-1252.
    std::vector<std::string> parts(1);
    for (char c : tags) {
        if (c == '_' || c == '-') {
            parts.emplace_back();
        } else {
            // Only ASCII capitals are lowered, whatever the C locale is.
            parts.back().push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
        }
    }
    const std::string& language = parts.front();
    const auto has = [&](std::string_view part) {
        // The search starts at 1, so only script and territory tags count, never the language
        // itself.
        for (std::size_t i = 1; i < parts.size(); ++i)
            if (parts[i] == part) return true;
        return false;
    };
    // A Hant script tag or the tw, hk or mo territory picks Big5, and any other Chinese locale
    // picks GBK: "zh_CN" gives GBK.
    if (language == "zh")
        return has("tw") || has("hk") || has("mo") || has("hant") ? "Big5" : "GBK";
    // Either the modifier ("sr_RS@latin") or the script tag ("sr-Latn") picks windows-1250; any
    // other Serbian locale gives windows-1251.
    if (language == "sr")
        return modifier == "latin" || has("latn") ? "windows-1250" : "windows-1251";
    static constexpr struct {
        std::string_view language;
        const char* codec;
    } CodePages[] = {
        {"cs", "windows-1250"}, {"sk", "windows-1250"}, {"pl", "windows-1250"},
        {"hu", "windows-1250"}, {"sl", "windows-1250"}, {"hr", "windows-1250"},
        {"ro", "windows-1250"}, {"sq", "windows-1250"}, {"bs", "windows-1250"},
        {"ru", "windows-1251"}, {"uk", "windows-1251"}, {"be", "windows-1251"},
        {"bg", "windows-1251"}, {"mk", "windows-1251"}, {"kk", "windows-1251"},
        {"ky", "windows-1251"}, {"tt", "windows-1251"}, {"mn", "windows-1251"},
        {"ba", "windows-1251"}, {"tg", "windows-1251"}, {"el", "windows-1253"},
        {"tr", "windows-1254"}, {"az", "windows-1254"}, {"uz", "windows-1254"},
        {"he", "windows-1255"}, {"iw", "windows-1255"}, {"yi", "windows-1255"},
        {"ar", "windows-1256"}, {"fa", "windows-1256"}, {"ur", "windows-1256"},
        {"ps", "windows-1256"}, {"et", "windows-1257"}, {"lv", "windows-1257"},
        {"lt", "windows-1257"}, {"vi", "windows-1258"}, {"th", "windows-874"},
        {"ja", "Shift_JIS"},    {"ko", "windows-949"},
    };
    // A linear search of the table; "pt" and "c" match no row and fall through to windows-1252.
    for (const auto& row : CodePages)
        if (row.language == language) return row.codec;
    return "windows-1252";
}

const char* CodecNameOfCharset(int charset, std::string_view localeLanguage) {
    switch (charset) {
        case 1:
            // 1 defers to the locale's language; every other listed number names a fixed codec.
            return CodecNameOfLanguage(localeLanguage);
        case 136:
            return "Big5";
        case 161:
            return "windows-1253";
        case 162:
            return "windows-1254";
        case 163:
            return "windows-1258";
        case 177:
            return "windows-1255";
        case 178:
            return "windows-1256";
        case 186:
            return "windows-1257";
        case 204:
            return "windows-1251";
        case 222:
            return "windows-874";
        case 238:
            return "windows-1250";
        case 255:
            return "IBM437";
        default:
            return "windows-1252";
    }
}

const char* CodecNameOfCharset(int charset) {
    // UserLocaleName holds the whole variable, encoding included, which CodecNameOfLanguage cuts
    // off itself.
    return CodecNameOfCharset(charset, UserLocaleName());
}

const std::string& UserLocaleName() {
    // A function-local static is initialised once, on the first call; later changes to the
    // environment are not seen.
    static const std::string name = [] {
        for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
            const char* value = std::getenv(variable);
            // A variable that is set but empty is skipped, so LANG is used when LC_ALL and
            // LC_CTYPE are empty.
            if (value && *value) return std::string(value);
        }
        return std::string();
    }();
    return name;
}

}  // namespace tarnix
