// SPDX-License-Identifier: MIT
// The data-folder files TDM reads at start-up and writes later, with their defaults.
// Thin layer over src/storage, taking the program directory as a QString.
#pragma once

#include <QString>
#include <array>
#include <string>
#include <vector>

#include "protocol/Envelope.h"
#include "voice/MediaStream.h"

namespace tarnix {

struct FontFile;
struct Theme;

// The nine folders, in order, when missing.
void CreateDataFolders(const QString& programDir);
// Lines of an 8-bit text file (CR LF or LF); empty when missing.
std::vector<std::string> ReadTextLines(const QString& path);
// Data/opt.dat; when missing it is written with its defaults and both values stay off.
void ReadOptions(const QString& programDir, int& savedAccountIndex, bool& savePassword);
// Replaces line index of Data/opt.dat (or writes a new file when missing).
void WriteSettingsLine(const QString& programDir, int index, const std::string& text);
// Data/font.dat; when missing the defaults are taken and written.
void ReadFontSettings(const QString& programDir, FontFile& font);
void WriteFontSettings(const QString& programDir, const FontFile& font);
// Data/envelope.ini: the [envelope] section of tarnixd's INI file (header_addend,
// scramble_addend, offset_min, offset_max). A missing file, key or a value out of range
// gives the default of that constant.
EnvelopeConstants ReadEnvelopeSettings(const QString& programDir);
// Data/envelope.ini, [media] access_code (as in tarnixd's INI file): seven printable ASCII
// characters, else the default.
std::string ReadMediaAccessCode(const QString& programDir);
// Data/Lang/<name>.txt into the table; a missing file sets name to "english".
void LoadLanguageFile(const QString& programDir, std::string& languageName,
                      std::array<std::string, 1024>& table);
// Data/def.skn, or the default theme written there when missing (a file that exists but
// cannot be read is left as it is; the defaults are used for this run).
void ReadTheme(const QString& programDir, Theme& theme);
// Data/msg.html, Data/chat.html and the pages that keep the page colour.
void WriteTemplates(const QString& programDir, const std::string& pageColorText);
// Deletes every file (not subfolder) in folder.
void DeleteFilesIn(const QString& folder);

}  // namespace tarnix
