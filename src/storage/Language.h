// SPDX-License-Identifier: MIT
// The language table (the texts of the user interface, one per line of
// Data/Lang/<language>.txt), the default language name, the key names of the
// hotkey setup and the HTML page templates.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnix {

inline constexpr int kLanguageSize = 1024;
using LanguageTable = std::array<std::string, kLanguageSize>;

// Fills table from the lines of a language file: entry N is line N + 1; lines past
// the last entry are ignored.
void FillLanguageTable(LanguageTable& table, std::string_view text);

// Data/Lang/ + lower-cased languageName + ".txt". When the file is missing (or the
// name could leave the folder) languageName becomes "english", the table is filled from
// english.txt (left as it is when that is missing too) and the result is false.
bool LoadLanguage(const std::filesystem::path& programDir, std::string& languageName,
                  LanguageTable& table);

// The default language from the locale's display name ("English (United States)"
// gives "english"); "english" when the program has no file for it.
std::string SystemLanguageName(std::string_view localeDisplayName,
                               const std::filesystem::path& programDir);

// Name of a virtual-key code for the hotkey setup; empty for an unnamed code.
std::string KeyName(int code);

// Writes Data/msg.html and Data/chat.html, and puts the page colour into the second
// line of Data/smile.html and Data/1.html to Data/20.html where they exist.
bool WritePageTemplates(const std::filesystem::path& programDir, std::string_view pageColorText);

}  // namespace tarnix
