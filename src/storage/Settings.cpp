// SPDX-License-Identifier: MIT
#include "storage/Settings.h"

#include <charconv>
#include <vector>

#include "protocol/pub.h"
#include "storage/FileHelpers.h"

namespace tarnix {

namespace fs = std::filesystem;

namespace {

const std::string& LineAt(const std::vector<std::string>& lines, std::size_t i) {
    static const std::string empty;
    return i < lines.size() ? lines[i] : empty;
}

// Ports are 16-bit; a number outside that range is a broken file, not a port.
std::uint16_t PortFromText(std::string_view text) {
    std::int32_t v = SafeStrToInt(text);
    return v > 0 && v <= 65535 ? static_cast<std::uint16_t>(v) : 0;
}

}  // namespace

std::optional<OptSettings> ReadOptFile(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kOptFile);
    if (!lines) return std::nullopt;
    OptSettings opt;
    opt.savedAccountIndex = SafeStrToInt(LineAt(*lines, 0));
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
        if (fs::exists(file, ec)) return false;  // present but unreadable: keep it
        std::vector<std::string> fresh(static_cast<std::size_t>(index));
        fresh.emplace_back(text);
        return WriteTextLines(file, fresh);
    }
    if (static_cast<std::size_t>(index) >= lines->size()) return false;
    (*lines)[static_cast<std::size_t>(index)] = std::string(text);
    return WriteTextLines(file, *lines);
}

int CharsetFromText(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 1;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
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
    if (!lines) return {};
    return HotkeyFile{SafeStrToInt(LineAt(*lines, 0)), LineAt(*lines, 1)};
}

bool WriteHotkeyFile(const fs::path& programDir, const HotkeyFile& hotkey) {
    return WriteTextLines(programDir / kHotkeyFile,
                          {std::to_string(hotkey.keyCode), hotkey.modifier});
}

std::string ReadEchoPresetName(const fs::path& programDir) {
    auto lines = ReadTextLines(programDir / kEchoPresetFile);
    if (!lines) return "Reverb.Distance Echo";
    return LineAt(*lines, 0);
}

const char* CodecNameOfCharset(int charset) {
    switch (charset) {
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

}  // namespace tarnix
