// SPDX-License-Identifier: MIT
// The text colour of a label or button, and the background of an edit box, in the
// conversation and room windows, as the theme gives them.
#pragma once

#include <QPalette>
#include <QWidget>

#include "theme/SkinLibrary.h"
#include "theme/Theme.h"

namespace tarnix {

inline void SetTextColor(QWidget* widget, WinColor color) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, ToQColor(color));
    p.setColor(QPalette::ButtonText, ToQColor(color));
    widget->setPalette(p);
}

inline void SetEditColor(QWidget* edit, WinColor color) {
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, ToQColor(color));
    edit->setPalette(p);
}

}  // namespace tarnix
