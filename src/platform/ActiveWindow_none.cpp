// SPDX-License-Identifier: MIT
// Platforms that do not say which window is active: the whole screen.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "platform/ActiveWindow.h"

namespace tarnix {

WindowShot CaptureActiveWindow() {
    WindowShot shot;
    if (QScreen* screen = QGuiApplication::primaryScreen())
        shot.image = screen->grabWindow(0).toImage();
    return shot;
}

}  // namespace tarnix
