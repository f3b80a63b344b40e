// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "storage/Jpeg.h"

namespace tarnix {
namespace {

// Builds a test picture of 4 bytes per pixel, where every byte is its pixel's index cut to 8 bits,
// and encodes it with a row stride of width * 4 and a final argument of 80.
std::string Jpeg(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i / 4);
    return EncodeJpeg(pixels.data(), width, height, width * 4, 80);
}

TEST(Jpeg, ScaledDecodingGivesTheScaledSize) {
    const std::string jpeg = Jpeg(1024, 768);
    ASSERT_FALSE(jpeg.empty());
    EXPECT_EQ(JpegHeaderSize(jpeg), (PictureSize{1024, 768}));
    struct Case {
        int denominator;
        PictureSize size;
    };
    // Each expected size is the full size divided by the denominator, so 1024x768 over 8 gives
    // 128x96. A denominator of 3 is not 1, 2, 4 or 8 and decodes at full size.
    const Case cases[] = {{1, {1024, 768}},
                          {2, {512, 384}},
                          {4, {256, 192}},
                          {8, {128, 96}},
                          {3, {1024, 768}}};  // no such scale: full size
    for (const Case& c : cases) {
        const std::optional<DecodedPicture> p = DecodeJpegScaled(jpeg, c.denominator);
        ASSERT_TRUE(p) << c.denominator;
        EXPECT_EQ((PictureSize{p->width, p->height}), c.size) << c.denominator;
        // Decoded pixels take 4 bytes each, so 512x384 needs 786432 bytes.
        EXPECT_EQ(p->pixels.size(), static_cast<std::size_t>(c.size.width) * c.size.height * 4);
        EXPECT_EQ(ScaledJpegSize({1024, 768}, c.denominator), c.size);
    }
    // Odd sizes round up, as the decoder does.
    EXPECT_EQ(ScaledJpegSize({1001, 9}, 8), (PictureSize{126, 2}));
}

TEST(Jpeg, DamagedOrOversizedPicturesGiveNothing) {
    const std::string jpeg = Jpeg(300, 200);
    EXPECT_FALSE(JpegHeaderSize(""));
    EXPECT_FALSE(JpegHeaderSize("GIF89a"));
    // The first 20 bytes are too few to read the size, so neither the header reader nor the
    // decoder gives a result.
    EXPECT_FALSE(JpegHeaderSize(jpeg.substr(0, 20)));
    EXPECT_FALSE(DecodeJpegScaled(jpeg.substr(0, 20)));
    // Refused by the header alone, whatever the scale.
    EXPECT_FALSE(DecodeJpegScaled(jpeg, 8, 299));
    // The limit is inclusive: a 300x200 picture passes a limit of 300 and fails at 299.
    EXPECT_TRUE(DecodeJpegScaled(jpeg, 8, 300));
    // A cut scan still decodes the part that arrived.
    EXPECT_TRUE(DecodeJpegScaled(jpeg.substr(0, jpeg.size() * 3 / 4)));
}

}  // namespace
}  // namespace tarnix
