// SPDX-License-Identifier: MIT
// The in-memory GIF encoder read back by Qt's own GIF reader: sizes, colours within the
// palette's reach, the transparent entry, and the sizes it refuses.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "storage/GifEncoder.h"

namespace tarnix::test {
namespace {

// Parses the bytes with Qt's own GIF reader and fails the test if it cannot; ARGB32 makes pixel()
// comparable with the input words.
QImage Decode(const std::string& gif) {
    QImage image;
    EXPECT_TRUE(image.loadFromData(QByteArray::fromStdString(gif), "GIF"));
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Eight distinct colours, the clear one included, fit into a palette, so every opaque pixel must
// come back unchanged.
TEST(GifEncoderTest, FewColoursComeBackExactlyAndClearPixelsAreTransparent) {
    const int w = 5, h = 3;
    // White stands for the pad's background, which the caller marks clear.
    const std::vector<std::uint32_t> argb = {
        0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF, 0xFF000000,  //
        0x00FFFFFF, 0x00FFFFFF, 0xFF123456, 0xFF123456, 0x00FFFFFF,  //
        0xFFFEFEFE, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0xFF010101};
    // With transparent set, pixels whose alpha is zero are written as the transparent palette
    // entry.
    const std::string gif = EncodeGif(w, h, argb, GifOptions{.transparent = true});
    ASSERT_TRUE(gif.starts_with("GIF89a"));
    const QImage image = Decode(gif);
    ASSERT_EQ(image.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t want = argb[static_cast<std::size_t>(y * w + x)];
            const QRgb got = image.pixel(x, y);
            // Only alpha is checked for clear pixels, because the colour stored behind a
            // transparent entry does not matter.
            if ((want >> 24) == 0) {
                EXPECT_EQ(qAlpha(got), 0) << x << "," << y;
            } else {
                EXPECT_EQ(got, want) << x << "," << y;
            }
        }
    // A second encoding of the same input must give the same bytes, so the output does not depend
    // on hidden state.
    EXPECT_EQ(EncodeGif(w, h, argb, GifOptions{.transparent = true}), gif);  // same bytes
}

// Red is x*4 and green y*4, so each pixel differs; at x=63, y=63 the colour is 252,252,252.
TEST(GifEncoderTest, ManyColoursAreReducedToANearPalette) {
    // 4096 colours: more than a GIF holds, so the median cut chooses 256.
    const int w = 64, h = 64;
    std::vector<std::uint32_t> argb;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            argb.push_back(0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                           static_cast<std::uint32_t>(y * 4) << 8 |
                           static_cast<std::uint32_t>((x + y) * 2));
    const QImage image = Decode(EncodeGif(w, h, argb));
    ASSERT_EQ(image.size(), QSize(w, h));
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t want = argb[static_cast<std::size_t>(y * w + x)];
            const QRgb got = image.pixel(x, y);
            EXPECT_EQ(qAlpha(got), 255);
            worst = std::max({worst, std::abs(qRed(got) - int((want >> 16) & 0xFF)),
                              std::abs(qGreen(got) - int((want >> 8) & 0xFF)),
                              std::abs(qBlue(got) - int(want & 0xFF))});
        }
    // Reducing to 256 colours may move any channel of any pixel by at most 24.
    EXPECT_LE(worst, 24);
}

// Refused inputs are a zero width, a pixel count that disagrees with w*h (3 for 2x2), negative
// sizes whose product is still 4, and a width of 70000, beyond the 16-bit size field of a GIF.
TEST(GifEncoderTest, SizesThatDoNotFitGiveNothing) {
    const std::vector<std::uint32_t> four(4, 0xFF000000);
    struct Case {
        int w, h;
        std::size_t pixels;
    };
    for (const Case& c : {Case{0, 4, 0}, Case{2, 2, 3}, Case{-2, -2, 4}, Case{70000, 1, 70000}}) {
        const std::vector<std::uint32_t> argb(c.pixels, 0xFF000000);
        EXPECT_TRUE(EncodeGif(c.w, c.h, argb).empty()) << c.w << "x" << c.h;
    }
    // The same pixels at a valid 2x2 size do encode, so the refusals come from the sizes alone.
    EXPECT_FALSE(EncodeGif(2, 2, four).empty());
}

}  // namespace
}  // namespace tarnix::test
