// SPDX-License-Identifier: MIT
// Where the conversation windows find pictures on disk: the picture cache under the
// program folder, which also holds the smileys the program ships.
#pragma once

#include <QString>

namespace tarnix {

// programDir ends with '/'; so does the result.
inline QString PictureFolder(const QString& programDir) {
    return programDir + QStringLiteral("WebPages/Images/");
}

// Smiley n (1..16) as the smiley panel and the view's local smileys use it.
inline QString SmileyPicture(const QString& programDir, int n) {
    return PictureFolder(programDir) + QStringLiteral("Smile%1.gif").arg(n);
}

}  // namespace tarnix
