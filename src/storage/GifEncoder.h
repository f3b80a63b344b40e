// SPDX-License-Identifier: MIT
// Single-frame GIF89a pictures written in memory: the drawing pad's pictures and the web
// folder's generated ones. Pure.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tarnix {

struct GifOptions {
    // Pixels with alpha below 128 take one palette entry of their own, marked transparent;
    // it holds the matte colour (0xRRGGBB), which viewers without transparency show.
    bool transparent = false;
    std::uint32_t matte = 0xFFFFFF;
};

// argb: width * height pixels 0xAARRGGBB, row by row; the colour of a pixel that is not
// transparent is used as it is, whatever its alpha. The palette is a median cut of the
// colours used (at most 256, 255 beside a transparent entry), each pixel its nearest entry;
// the same picture always gives the same bytes. Empty for a size that does not match argb
// or does not fit a GIF.
std::string EncodeGif(int width, int height, std::span<const std::uint32_t> argb,
                      const GifOptions& options = {});

}  // namespace tarnix
