// SPDX-License-Identifier: MIT
// The text colour of a label or button in the conversation windows, as the theme gives it.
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

}  // namespace tarnix
