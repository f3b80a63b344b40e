// SPDX-License-Identifier: MIT
#include "GifFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>

#include "storage/GifEncoder.h"

namespace tarnix::pictures {
namespace {

std::uint32_t To8(float v) {
    // The value is clamped to 0..1 and rounded to 0..255.
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

std::uint32_t Opaque(const Rgba& c) {
    // The result is packed as ARGB with alpha FF.
    return 0xFF000000u | To8(c.r) << 16 | To8(c.g) << 8 | To8(c.b);
}

}  // namespace

std::string WriteGif(const std::string& path, int width, int height,
                     const std::vector<Rgba>& pixels, const GifOptions& options) {
    // Any non-positive size, or a pixel count that differs from width × height, is rejected before
    // encoding.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) {
        return "bad picture size";
    }
    // Pixels less than half covered stay clear; the rest are laid over the matte.
    std::vector<std::uint32_t> argb(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const Rgba& p = pixels[i];
        // With transparency on, a pixel under half alpha becomes 0. Any other pixel is blended
        // over the matte and made opaque, so black at 0.6 over a white matte gives 0.4 · 255 ≈ 102
        // grey.
        argb[i] = options.transparent && p.a < 0.5f
                      ? 0u
                      : Opaque(Mix(options.matte, Rgba{p.r, p.g, p.b, 1}, p.a));
    }
    // The matte is passed as 0xRRGGBB, with the alpha byte masked off. An empty result is reported
    // as a failure.
    const std::string bytes =
        EncodeGif(width, height, argb,
                  tarnix::GifOptions{.transparent = options.transparent,
                                     .matte = Opaque(options.matte) & 0xFFFFFF});
    if (bytes.empty()) return "cannot encode " + path;
    // Any existing file is truncated. Write errors are checked through the stream state after
    // close.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) return "cannot write " + path;
    return {};
}

}  // namespace tarnix::pictures
