// SPDX-License-Identifier: MIT
#include "client/StartupFiles.h"

#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include "client/Data.h"
#include "storage/FileHelpers.h"
#include "storage/Language.h"
#include "storage/Settings.h"
#include "theme/Theme.h"

namespace tarnix {
namespace {

// Converts the QString through its UTF-8 bytes (toStdString) into a filesystem path. Every wrapper
// below passes its program directory or folder through this.
std::filesystem::path Fs(const QString& path) { return std::filesystem::path(path.toStdString()); }

}  // namespace

// This does not recurse. Fs yields a std::filesystem::path, which picks the storage-layer
// overload. The same holds for DeleteFilesIn below.
void CreateDataFolders(const QString& programDir) { CreateDataFolders(Fs(programDir)); }

std::vector<std::string> ReadTextLines(const QString& path) {
    // An empty optional (no file) becomes an empty vector, so callers cannot tell a missing file
    // from an empty one.
    return ReadTextLines(Fs(path)).value_or(std::vector<std::string>{});
}

void ReadOptions(const QString& programDir, int& savedAccountIndex, bool& savePassword) {
    // Both out-parameters are overwritten from whatever LoadOptSettings returns.
    const OptSettings opt = LoadOptSettings(Fs(programDir));
    savedAccountIndex = opt.savedAccountIndex;
    savePassword = opt.savePassword;
}

void WriteSettingsLine(const QString& programDir, int index, const std::string& text) {
    SetSettingsLine(Fs(programDir), index, text);
}

void ReadFontSettings(const QString& programDir, FontFile& font) {
    // The system language is built as the native language name plus the territory in parentheses.
    // It goes with the program directory to SystemLanguageName, and LoadFontSettings receives that
    // result.
    const std::string system = SystemLanguageName(
        QLocale::system().nativeLanguageName().toStdString() + " (" +
            QLocale::territoryToString(QLocale::system().territory()).toStdString() + ")",
        Fs(programDir));
    font = LoadFontSettings(Fs(programDir), system);
}

void WriteFontSettings(const QString& programDir, const FontFile& font) {
    WriteFontFile(Fs(programDir), font);
}

EnvelopeConstants ReadEnvelopeSettings(const QString& programDir) {
    EnvelopeConstants c = DefaultEnvelopeConstants();
    const QString path = programDir + QStringLiteral("Data/envelope.ini");
    // Without the file, all four constants keep their defaults.
    if (!QFileInfo::exists(path)) return c;
    const QSettings ini(path, QSettings::IniFormat);
    // The ranges tarnixd accepts for the same keys.
    auto take = [&ini](const char* key, int& field, int lo, int hi) {
        // Only a value that parses as an integer and lies in [lo, hi] replaces the field. For
        // example, offset_min=0 fails the lower bound of 1 and keeps its default.
        bool ok = false;
        const int v = ini.value(QStringLiteral("envelope/") + QLatin1String(key)).toInt(&ok);
        if (ok && v >= lo && v <= hi) field = v;
    };
    take("header_addend", c.headerAddend, 0, 255);
    take("scramble_addend", c.scrambleAddend, 0, 255);
    take("offset_min", c.offsetMin, 1, 99);
    take("offset_max", c.offsetMax, 1, 99);
    // Each bound is checked on its own, so offset_min=80 with offset_max=20 passes both checks.
    // Both then go back to the defaults together, never one alone.
    if (c.offsetMin > c.offsetMax) {
        const EnvelopeConstants d = DefaultEnvelopeConstants();
        c.offsetMin = d.offsetMin;
        c.offsetMax = d.offsetMax;
    }
    return c;
}

std::string ReadMediaAccessCode(const QString& programDir) {
    const QString path = programDir + QStringLiteral("Data/envelope.ini");
    if (!QFileInfo::exists(path)) return DefaultMediaAccessCode();
    const QSettings ini(path, QSettings::IniFormat);
    const std::string code =
        ini.value(QStringLiteral("media/access_code")).toString().toLatin1().toStdString();
    return ValidMediaAccessCode(code) ? code : DefaultMediaAccessCode();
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
