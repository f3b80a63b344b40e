// SPDX-License-Identifier: MIT
#include "storage/GifEncoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace tarnix {
namespace {

using Rgb = std::array<int, 3>;

// One distinct colour and the number of pixels that have it.
struct ColourCount {
    Rgb rgb;
    std::uint64_t count;
};

std::uint32_t Key(const Rgb& c) {
    // Packs channels in the range 0 to 255 into 0xRRGGBB; FromKey undoes it.
    return static_cast<std::uint32_t>(c[0] << 16 | c[1] << 8 | c[2]);
}

Rgb FromKey(std::uint32_t key) {
    return {static_cast<int>((key >> 16) & 0xFF), static_cast<int>((key >> 8) & 0xFF),
            static_cast<int>(key & 0xFF)};
}

// Median cut: split the box with the widest channel range at its weighted median until the
// palette is full. Deterministic for a given picture.
std::vector<Rgb> MedianCut(std::vector<ColourCount> colours, std::size_t maxColours) {
    // When there are no more distinct colours than slots, each colour gets its own exact entry and
    // nothing is cut.
    if (colours.size() <= maxColours) {
        std::vector<Rgb> palette;
        for (const auto& c : colours) palette.push_back(c.rgb);
        return palette;
    }
    std::vector<std::vector<ColourCount>> boxes{std::move(colours)};
    auto range = [](const std::vector<ColourCount>& box, int ch) {
        auto [lo, hi] = std::minmax_element(
            box.begin(), box.end(), [ch](auto& a, auto& b) { return a.rgb[ch] < b.rgb[ch]; });
        return hi->rgb[ch] - lo->rgb[ch];
    };
    // Each pass splits one box in two, so the loop stops at maxColours boxes or when no box can be
    // split.
    while (boxes.size() < maxColours) {
        std::size_t best = boxes.size();
        int bestChannel = 0;
        double bestScore = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].size() < 2) continue;
            std::uint64_t weight = 0;
            for (const auto& c : boxes[i]) weight += c.count;
            for (int ch = 0; ch < 3; ++ch) {
                // Wide boxes covering many pixels are split first; weighting by the square root
                // keeps large, heavily used boxes from being split repeatedly at the expense of
                // the rest.
                double score = range(boxes[i], ch) * std::sqrt(static_cast<double>(weight));
                if (score > bestScore) {
                    bestScore = score;
                    best = i;
                    bestChannel = ch;
                }
            }
        }
        // Every box holds a single colour, so further splitting is impossible.
        if (best == boxes.size()) break;
        auto& box = boxes[best];
        std::sort(box.begin(), box.end(), [ch = bestChannel](auto& a, auto& b) {
            // Ties on the channel are ordered by the packed colour, so the sort order, and with it
            // the palette, does not depend on the input order.
            return a.rgb[ch] != b.rgb[ch] ? a.rgb[ch] < b.rgb[ch] : Key(a.rgb) < Key(b.rgb);
        });
        std::uint64_t total = 0;
        for (const auto& c : box) total += c.count;
        std::uint64_t seen = 0;
        std::size_t cut = 1;
        // The cut is the first index where the colours before it hold at least half of the box's
        // pixels.
        for (; cut < box.size(); ++cut) {
            seen += box[cut - 1].count;
            if (seen * 2 >= total) break;
        }
        // Keeps both halves non-empty. For example, counts 1, 1 and 10 reach half only after all
        // three, so cut 3 is clamped to 2, giving boxes {1, 1} and {10}.
        cut = std::clamp<std::size_t>(cut, 1, box.size() - 1);
        std::vector<ColourCount> upper(box.begin() + static_cast<std::ptrdiff_t>(cut), box.end());
        box.resize(cut);
        boxes.push_back(std::move(upper));
    }
    std::vector<Rgb> palette;
    for (const auto& box : boxes) {
        double sum[3] = {0, 0, 0};
        double weight = 0;
        for (const auto& c : box) {
            for (int ch = 0; ch < 3; ++ch) sum[ch] += c.rgb[ch] * static_cast<double>(c.count);
            weight += static_cast<double>(c.count);
        }
        // Each entry is the pixel-weighted mean of its box, rounded; the weight is never zero
        // because every box has at least one colour with a nonzero count.
        palette.push_back({static_cast<int>(std::lround(sum[0] / weight)),
                           static_cast<int>(std::lround(sum[1] / weight)),
                           static_cast<int>(std::lround(sum[2] / weight))});
    }
    return palette;
}

GifColorType Entry(const Rgb& c) {
    return GifColorType{static_cast<GifByteType>(c[0]), static_cast<GifByteType>(c[1]),
                        static_cast<GifByteType>(c[2])};
}

// EGifOpen's output callback appends the bytes to the std::string passed as user data; returning
// size tells the library everything was written.
int AppendBytes(GifFileType* gif, const GifByteType* bytes, int size) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    return size;
}

// Closes the GIF and frees its handle on the early returns; the close's error code is ignored
// there.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

}  // namespace

std::string EncodeGif(int width, int height, std::span<const std::uint32_t> argb,
                      const GifOptions& options) {
    // 0xFFFF is the largest width or height a GIF's 16-bit fields can hold.
    if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF ||
        argb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return {};
    const auto isClear = [&options](std::uint32_t p) {
        return options.transparent && (p >> 24) < 128;
    };
    std::map<std::uint32_t, std::uint64_t> counts;
    for (std::uint32_t p : argb)
        if (!isClear(p)) ++counts[p & 0xFFFFFF];
    std::vector<ColourCount> colours;
    for (auto [key, count] : counts) colours.push_back({FromKey(key), count});
    const std::size_t maxColours = options.transparent ? 255 : 256;
    std::vector<Rgb> palette = MedianCut(std::move(colours), maxColours);
    // If every pixel is transparent, one black entry keeps the colour map from being empty.
    if (palette.empty()) palette.push_back({0, 0, 0});
    // The transparent entry sits just after the last colour; the palette then has at most 255
    // colours, so its index fits a byte.
    const int transparentIndex = options.transparent ? static_cast<int>(palette.size()) : -1;

    std::map<std::uint32_t, int> nearest;
    // Caches the nearest palette index for each colour, found by squared RGB distance; a tie goes
    // to the lowest index because the comparison is strict.
    auto indexOf = [&](std::uint32_t key) {
        auto [it, fresh] = nearest.try_emplace(key, 0);
        if (fresh) {
            const Rgb c = FromKey(key);
            long best = -1;
            for (std::size_t i = 0; i < palette.size(); ++i) {
                long d = 0;
                for (int ch = 0; ch < 3; ++ch) {
                    long diff = c[ch] - palette[i][ch];
                    d += diff * diff;
                }
                if (best < 0 || d < best) {
                    best = d;
                    it->second = static_cast<int>(i);
                }
            }
        }
        return it->second;
    };

    int mapSize = 2;
    int bits = 1;
    // The map size is the smallest power of two, at least 2, that holds every entry. For example,
    // 5 colours plus the transparent entry need 8, so bits is 3.
    while (mapSize < static_cast<int>(palette.size()) + (options.transparent ? 1 : 0)) {
        mapSize *= 2;
        ++bits;
    }
    std::vector<GifColorType> entries(static_cast<std::size_t>(mapSize), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < palette.size(); ++i) entries[i] = Entry(palette[i]);
    if (transparentIndex >= 0)
        entries[static_cast<std::size_t>(transparentIndex)] = Entry(FromKey(options.matte));
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
        GifMakeMapObject(mapSize, entries.data()), GifFreeMapObject);
    if (!map) return {};

    std::string out;
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(EGifOpen(&out, AppendBytes, &error));
    if (!gif) return {};
    // Requests GIF89a, which the graphics control extension needs.
    EGifSetGifVersion(gif.get(), true);
    if (EGifPutScreenDesc(gif.get(), width, height, bits, 0, map.get()) == GIF_ERROR) return {};
    if (transparentIndex >= 0) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.UserInputFlag = false;
        gcb.DelayTime = 0;
        gcb.TransparentColor = transparentIndex;
        GifByteType extension[4];
        EGifGCBToExtension(&gcb, extension);
        // The graphics control extension comes before the image descriptor, where it marks
        // transparentIndex as see-through for the image that follows.
        if (EGifPutExtension(gif.get(), GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR)
            return {};
    }
    // The image is not interlaced and has no local colour map, so it uses the global map set
    // above.
    if (EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr) == GIF_ERROR) return {};
    std::vector<GifPixelType> line(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p =
                argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
            line[static_cast<std::size_t>(x)] =
                static_cast<GifPixelType>(isClear(p) ? transparentIndex : indexOf(p & 0xFFFFFF));
        }
        if (EGifPutLine(gif.get(), line.data(), width) == GIF_ERROR) return {};
    }
    // The handle is released first so GifCloser does not close it a second time; the close writes
    // the file's trailer, so its result decides success.
    if (EGifCloseFile(gif.release(), &error) == GIF_ERROR) return {};
    return out;
}

}  // namespace tarnix
