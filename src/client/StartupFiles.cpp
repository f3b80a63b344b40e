// SPDX-License-Identifier: MIT
#include "client/StartupFiles.h"

#include <QLocale>

#include "client/Data.h"
#include "storage/FileHelpers.h"
#include "storage/Language.h"
#include "storage/Settings.h"
#include "theme/Theme.h"

namespace tarnix {
namespace {

std::filesystem::path Fs(const QString& path) { return std::filesystem::path(path.toStdString()); }

}  // namespace

void CreateDataFolders(const QString& programDir) { CreateDataFolders(Fs(programDir)); }

std::vector<std::string> ReadTextLines(const QString& path) {
    return ReadTextLines(Fs(path)).value_or(std::vector<std::string>{});
}

void ReadOptions(const QString& programDir, int& savedAccountIndex, bool& savePassword) {
    const OptSettings opt = LoadOptSettings(Fs(programDir));
    savedAccountIndex = opt.savedAccountIndex;
    savePassword = opt.savePassword;
}

void WriteSettingsLine(const QString& programDir, int index, const std::string& text) {
    SetSettingsLine(Fs(programDir), index, text);
}

void ReadFontSettings(const QString& programDir, std::string& languageName, FontSettings& font) {
    const std::string system = SystemLanguageName(
        QLocale::system().nativeLanguageName().toStdString() + " (" +
            QLocale::territoryToString(QLocale::system().territory()).toStdString() + ")",
        Fs(programDir));
    const FontFile f = LoadFontSettings(Fs(programDir), system);
    languageName = f.languageName;
    font.charset = f.charset;
    font.name = f.fontName;
    font.labelSize = f.labelSize;
    font.buttonSize = f.buttonSize;
    font.editSize = f.editSize;
    font.titleSize = f.titleSize;
}

void WriteFontSettings(const QString& programDir, const std::string& languageName,
                       const FontSettings& font) {
    FontFile f;
    f.languageName = languageName;
    f.charset = font.charset;
    f.fontName = font.name;
    f.labelSize = font.labelSize;
    f.buttonSize = font.buttonSize;
    f.editSize = font.editSize;
    f.titleSize = font.titleSize;
    WriteFontFile(Fs(programDir), f);
}

void LoadLanguageFile(const QString& programDir, std::string& languageName,
                      std::array<std::string, 1024>& table) {
    LoadLanguage(Fs(programDir), languageName, table);
}

void ReadTheme(const QString& programDir, Theme& theme) { LoadStartupTheme(Fs(programDir), theme); }

void WriteTemplates(const QString& programDir, const std::string& pageColorText) {
    WritePageTemplates(Fs(programDir), pageColorText);
}

void DeleteFilesIn(const QString& folder) { DeleteFilesIn(Fs(folder)); }

}  // namespace tarnix
