// SPDX-License-Identifier: MIT
// The picture and title of the window the user works in (the favorites' capture): on X11 the
// window the window manager names in _NET_ACTIVE_WINDOW, its client area without the frame;
// elsewhere, or when no window is known, the whole screen without a title. One file per
// platform; CMake picks it. UI thread only.
#pragma once

#include <QImage>
#include <QString>

namespace tarnix {

struct WindowShot {
    QImage image;  // null when nothing could be grabbed
    QString title;
};

WindowShot CaptureActiveWindow();

}  // namespace tarnix
