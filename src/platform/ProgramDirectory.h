// SPDX-License-Identifier: MIT
// Where the program keeps its data: the executable's folder when it is writable (the
// portable program folder), otherwise a per-user folder seeded from the installed files.
#pragma once

#include <QString>

namespace tarnix {

// Folder with a trailing '/'. exeDir is the executable's folder; dataHome the value of
// XDG_DATA_HOME (empty: ~/.local/share).
QString ResolveProgramDirectory(const QString& exeDir, const QString& dataHome);

// The rule applied to this process (computed once).
QString ProgramDirectory();

// Copies the folder tree src into dst, keeping files that already exist there.
void SeedFolder(const QString& src, const QString& dst);

}  // namespace tarnix
