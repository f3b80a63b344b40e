// SPDX-License-Identifier: MIT
#include "theme/FormStyle.h"

#include <QLabel>
#include <QWidget>

#include "theme/SkinLibrary.h"

namespace tarnix {

namespace {

// Builds a font from the current skin's font name; a point size of zero or less keeps the size the
// font gets from that name.
QFont SkinFont(int pointSize) {
    QFont f(SkinLibrary::Instance().FontName());
    if (pointSize > 0) f.setPointSize(pointSize);
    return f;
}

}  // namespace

// Every label gets the same font and a style sheet that sets only the text color from the current
// theme, replacing any style sheet the label had before.
void StyleLabels(const QList<QLabel*>& labels, int pointSize) {
    const QFont f = SkinFont(pointSize);
    const QString color =
        QStringLiteral("color: %1;")
            .arg(ToQColor(SkinLibrary::Instance().CurrentTheme().labelColor).name());
    for (QLabel* l : labels) {
        l->setFont(f);
        l->setStyleSheet(color);
    }
}

// The font is set first, then the skin library styles each edit.
void StyleEdits(const QList<QWidget*>& edits, int pointSize) {
    const QFont f = SkinFont(pointSize);
    for (QWidget* w : edits) {
        w->setFont(f);
        SkinLibrary::Instance().StyleEdit(w);
    }
}

// The update call asks Qt to repaint each button.
void StyleButtons(const QList<QWidget*>& buttons, int pointSize) {
    const QFont f = SkinFont(pointSize);
    for (QWidget* b : buttons) {
        b->setFont(f);
        b->update();
    }
}

}  // namespace tarnix
