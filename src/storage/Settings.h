// SPDX-License-Identifier: MIT
// The small settings files of the data folder: Data/opt.dat (saved account and
// password choice) and Data/font.dat (language, font and text sizes), plus the
// read-only Data/addr.dat, Data/hotkey.dat and Data/EchoPreset.dat, and Data/voiceproc.dat
// (the listener's and speaker's own voice choices).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

inline constexpr const char* kOptFile = "Data/opt.dat";
inline constexpr const char* kFontFile = "Data/font.dat";
inline constexpr const char* kAddrFile = "Data/addr.dat";
inline constexpr const char* kHotkeyFile = "Data/hotkey.dat";
inline constexpr const char* kEchoPresetFile = "Data/EchoPreset.dat";
inline constexpr const char* kVoiceProcFile = "Data/voiceproc.dat";

struct OptSettings {
    int savedAccountIndex = 0;  // record number from 1; 0 for none
    bool savePassword = false;
};

// Reads Data/opt.dat; nullopt when it is missing.
std::optional<OptSettings> ReadOptFile(const std::filesystem::path& programDir);
// Start-up rule: reads the file, or, when it is missing, writes it with line 1 empty
// and line 2 "1" and gives {0, off} for this run.
OptSettings LoadOptSettings(const std::filesystem::path& programDir);

// Replaces line index (from 0) of Data/opt.dat with text. An existing file without
// that line is left as it is; a missing file becomes index empty lines and text.
// False when nothing was written.
bool SetSettingsLine(const std::filesystem::path& programDir, int index, std::string_view text);

// The seven lines of Data/font.dat: the language and the font settings of every window.
struct FontFile {
    std::string languageName;
    int charset = 1;        // line 2 as a decimal number, 1 when it is not one
    int skinFontValue = 0;  // line 2 through SafeStrToInt, as the skinned controls take it
    std::string name;       // the font name
    int labelSize = 0;      // a size whose line is missing stays 0
    int buttonSize = 0;
    int editSize = 0;
    int titleSize = 0;
};

// The values written when the file is missing.
FontFile DefaultFontFile(std::string systemLanguage);
std::optional<FontFile> ReadFontFile(const std::filesystem::path& programDir);
bool WriteFontFile(const std::filesystem::path& programDir, const FontFile& font);
// Start-up rule: reads the file, or writes and returns the defaults when it is missing.
FontFile LoadFontSettings(const std::filesystem::path& programDir,
                          const std::string& systemLanguage);

// Line 2 of font.dat: an optional sign and decimal digits that fit an int, else 1.
int CharsetFromText(std::string_view text);
// Codec name of the Windows code page of a locale's language. locale is a language code,
// optionally followed by script, territory, encoding and modifier ("ru", "zh_TW.UTF-8",
// "sr_RS@latin", "pt-BR"); a language without a code page of its own, "C" and an empty
// locale give windows-1252.
const char* CodecNameOfLanguage(std::string_view locale);
// Name of the text codec for a character-set number: 1 ("Default") is the code page of the
// user's locale language, localeLanguage; 0 and unknown numbers are windows-1252.
const char* CodecNameOfCharset(int charset, std::string_view localeLanguage);
// The same with the locale of this user (UserLocaleName).
const char* CodecNameOfCharset(int charset);
// The user's locale as the environment names it for text: LC_ALL, else LC_CTYPE, else LANG;
// empty when none is set. Read once per run.
const std::string& UserLocaleName();

struct AddrFile {
    std::string webHost;
    std::string serverHost;
    std::uint16_t serverPort = 0;  // 0: no connection attempt
    std::uint16_t filePort = 0;
};
// nullopt when Data/addr.dat is missing (the user is told; no connection).
std::optional<AddrFile> ReadAddrFile(const std::filesystem::path& programDir);

struct HotkeyFile {
    int keyCode = 0;       // 0: no hotkey
    std::string modifier;  // "CTRL", "ALT", "SHIFT", anything else for none
};
HotkeyFile ReadHotkeyFile(const std::filesystem::path& programDir);
// The key code, then the modifier when there is one (an empty modifier writes one line).
bool WriteHotkeyFile(const std::filesystem::path& programDir, const HotkeyFile& hotkey);

// Line 1 of Data/EchoPreset.dat, "Reverb.Distance Echo" when missing.
std::string ReadEchoPresetName(const std::filesystem::path& programDir);

// Data/voiceproc.dat, one line per choice, "1" for on: low-latency playback, noise
// suppression, echo cancellation. A missing file or line, or any other text, is off.
struct VoiceProcFile {
    bool lowLatency = false;
    bool noiseSuppression = false;
    bool echoCancellation = false;
    bool operator==(const VoiceProcFile&) const = default;
};
VoiceProcFile ReadVoiceProcFile(const std::filesystem::path& programDir);
bool WriteVoiceProcFile(const std::filesystem::path& programDir, const VoiceProcFile& choices);

}  // namespace tarnix
