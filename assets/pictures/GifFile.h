// SPDX-License-Identifier: MIT
// Writes a canvas picture as a single-frame GIF89a with an optimised palette.
#pragma once

#include <string>
#include <vector>

#include "Canvas.h"

namespace tarnix::pictures {

struct GifOptions {
    // Pixels less than half covered become the transparent colour; the rest are laid over
    // the matte, which should match the usual page behind the picture.
    bool transparent = false;
    Rgba matte = Hex(0xFFFFFF);
};

// Returns an empty string on success, otherwise a description of the failure.
std::string WriteGif(const std::string& path, int width, int height,
                     const std::vector<Rgba>& pixels, const GifOptions& options);

}  // namespace tarnix::pictures
