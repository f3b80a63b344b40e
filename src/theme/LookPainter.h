// SPDX-License-Identifier: MIT
// Draws the bitmaps of the five built-in looks (title bar parts, title buttons, push
// buttons, the MacOS menu bar) and gives each look's metrics. The assets generator writes
// these pictures to Data/Looks/; the skin library draws a missing one in-process.
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "theme/Theme.h"

namespace tarnix {

struct LookMetrics {
    int titleHeight = 30;  // height of the TITLE_LEFT bitmap
    QSize titleButton;     // size of one title button bitmap
    int buttonGap = 2;     // space between title buttons
    int buttonRight = 5;   // space right of the CLOSE button
    int cornerRadius = 8;  // rounded top corners of the window outline
    int captionLeft = 6;   // icon start after the left part
    bool boldCaption = true;
    QColor selectFill;  // highlighted menu item
    QColor selectFrame;
    QColor selectText;
    QColor popupBack;  // popup menu background (the look's own)
    QColor popupText;
    int buttonSlice = 6;  // nine-slice margin of the BUTTON bitmaps
};

LookMetrics MetricsOf(Look look);

// Parts drawn for a look, e.g. "TITLE_LEFT", "TITLEBTN_CLOSE_NORMAL", "BUTTON_MOUSEON".
QStringList LookParts(Look look);
// Every resource name of every look ("WINXP_TITLE_LEFT", ...).
QStringList AllLookResourceNames();
// The picture of one resource name; null when the name belongs to no look.
QImage PaintLookResource(const QString& resourceName);
// Title-bar and push-button pictures are grey reliefs around 128 that take a colour at run
// time; the others carry their own colours.
bool IsReliefResource(const QString& resourceName);
// Overlay blend: grey 128 gives color itself, lighter and darker greys shade it.
QImage TintRelief(const QImage& relief, const QColor& color);

}  // namespace tarnix
