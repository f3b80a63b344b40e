// SPDX-License-Identifier: MIT
// The themed look of a window's own controls, for its ApplyTheme: labels, edit boxes and
// lists, buttons, each in the skin's font at the size the settings give for that kind (a size
// of 0 or less leaves the size as it is).
#pragma once

#include <QList>

class QLabel;
class QWidget;

namespace tarnix {

// The Label color.
void StyleLabels(const QList<QLabel*>& labels, int pointSize);
// The Edits colors and border.
void StyleEdits(const QList<QWidget*>& edits, int pointSize);
void StyleButtons(const QList<QWidget*>& buttons, int pointSize);

}  // namespace tarnix
