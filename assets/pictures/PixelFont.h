// SPDX-License-Identifier: MIT
// A 5 x 7 capital-letter pixel font for the lettering on the demo banners.
#pragma once

#include <string_view>

#include "Canvas.h"

namespace tarnix::pictures {

// Width in output pixels of text drawn at the given scale (one font pixel = scale pixels).
float TextWidth(std::string_view text, float scale);

// Draws text with its top-left corner at (x, y). Letters without a glyph are left blank.
void DrawText(Canvas& c, std::string_view text, float x, float y, float scale, Rgba colour);

}  // namespace tarnix::pictures
