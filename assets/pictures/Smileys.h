// SPDX-License-Identifier: MIT
// The sixteen smiley faces of the message and room windows ("Smile1" ... "Smile16").
#pragma once

#include <string>

#include "Canvas.h"

namespace tarnix::pictures {

constexpr int kSmileyCount = 16;
constexpr int kSmileySize = 19;

// What smiley n (1..16) shows; the typed codes map onto these (":)" is 1, ":(" 2, ";)" 3,
// ":P" 4, ":-/" 13, ":((" 14, ":*" 15, ":))" 16).
std::string SmileyName(int n);

// Draws smiley n (1..16) on a fresh kSmileySize square canvas.
Canvas DrawSmiley(int n);

}  // namespace tarnix::pictures
