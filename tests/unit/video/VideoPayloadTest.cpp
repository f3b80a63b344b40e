// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "video/VideoPayload.h"

namespace tarnix {
namespace {

// A frame of one colour per quarter, in either pixel layout.
std::vector<std::uint8_t> Quarters(int width, int height, VideoFrame::Layout layout) {
    // Bytes per pixel: 3 for Rgb24, 4 for Bgrx32. The same value sizes the buffer and steps
    // through it.
    const int step = layout == VideoFrame::Layout::Rgb24 ? 3 : 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * step);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Red depends on the left or right half and green on the top or bottom half, with blue
            // fixed at 90. Every quarter therefore has its own red and green pair: top-left is
            // (200, 180, 90) and bottom-right is (20, 40, 90).
            const std::uint8_t r = x < width / 2 ? 200 : 20, g = y < height / 2 ? 180 : 40, b = 90;
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * step];
            if (step == 3) {
                p[0] = r, p[1] = g, p[2] = b;
            } else {
                // Bgrx32 stores blue first and fills the fourth byte with 255.
                p[0] = b, p[1] = g, p[2] = r, p[3] = 255;
            }
        }
    return pixels;
}

TEST(VideoPayload, NamesTakeExactlySixteenCharacters) {
    EXPECT_EQ(VideoName("bob"), "bob             ");
    EXPECT_EQ(VideoName("exactly16chars__"), "exactly16chars__");
    // Nicknames run to 26: the picture must still start at 16.
    EXPECT_EQ(VideoName("a_name_of_twenty_six_chars"), "a_name_of_twenty");

    const auto parsed = ParseVideoPayload("bob             JPEG");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->name, "bob");
    EXPECT_EQ(parsed->jpeg, "JPEG");
    EXPECT_EQ(ParseVideoPayload("  lead blanks   ")->name, "  lead blanks");
    // Fewer than 16 bytes cannot hold a name, so nothing is parsed.
    EXPECT_FALSE(ParseVideoPayload("short"));
}

TEST(VideoPayload, AFrameTravelsAtHalfSizeInBothLayouts) {
    for (const auto layout : {VideoFrame::Layout::Rgb24, VideoFrame::Layout::Bgrx32}) {
        SCOPED_TRACE(layout == VideoFrame::Layout::Rgb24 ? "rgb" : "bgrx");
        const int step = layout == VideoFrame::Layout::Rgb24 ? 3 : 4;
        // An odd width: the last column has no partner and is left out.
        const std::vector<std::uint8_t> pixels = Quarters(641, 480, layout);
        const std::string payload =
            BuildVideoPayload("alice", {pixels.data(), 641, 480, 641 * step, layout});
        const auto received = ParseVideoPayload(payload);
        ASSERT_TRUE(received);
        EXPECT_EQ(received->name, "alice");
        const auto picture = DecodeVideoPicture(received->jpeg);
        ASSERT_TRUE(picture);
        // Halving 641 gives 320 because the odd last column is dropped, and halving 480 gives 240.
        EXPECT_EQ(picture->width, 320);
        EXPECT_EQ(picture->height, 240);
        // The quarters keep their colours (JPEG is lossy: within a few steps).
        // Decoded pixels are B, G, R, 255.
        const auto at = [&](int x, int y, int channel) {
            // Each decoded pixel takes 4 bytes in B, G, R order, so 2 - channel maps channel 0
            // (red) to byte 2 and channel 2 (blue) to byte 0.
            return picture->pixels[(static_cast<std::size_t>(y) * 320 + x) * 4 + 2 - channel];
        };
        // Point (40, 40) maps back to source (80, 80), inside the top-left quarter, so red is 200
        // and green 180. Point (280, 200) maps to (560, 400), inside the bottom-right quarter.
        EXPECT_NEAR(at(40, 40, 0), 200, 6);
        EXPECT_NEAR(at(40, 40, 1), 180, 6);
        EXPECT_NEAR(at(280, 200, 0), 20, 6);
        EXPECT_NEAR(at(280, 200, 1), 40, 6);
        EXPECT_NEAR(at(280, 200, 2), 90, 6);
    }
}

TEST(VideoPayload, NoPictureFromAFrameTooSmallOrWithoutRows) {
    const std::vector<std::uint8_t> pixels(16, 0);
    // A 1x1 frame halves to nothing. A null pixel pointer has no data. A row length of 2 bytes is
    // shorter than 2 pixels of 3 bytes. Each case yields an empty string.
    EXPECT_EQ(EncodeVideoPicture({pixels.data(), 1, 1, 3, VideoFrame::Layout::Rgb24}), "");
    EXPECT_EQ(EncodeVideoPicture({nullptr, 64, 64, 192, VideoFrame::Layout::Rgb24}), "");
    EXPECT_EQ(EncodeVideoPicture({pixels.data(), 2, 2, 2, VideoFrame::Layout::Rgb24}), "");
    // When the picture cannot be made, the whole payload is empty rather than a name with no
    // picture.
    EXPECT_EQ(BuildVideoPayload("bob", {pixels.data(), 1, 1, 3, VideoFrame::Layout::Rgb24}), "");
    EXPECT_FALSE(DecodeVideoPicture("not a picture"));
}

TEST(VideoPayload, AHugeClaimedSizeIsRefusedFromTheHeader) {
    const std::vector<std::uint8_t> pixels = Quarters(32, 32, VideoFrame::Layout::Rgb24);
    std::string jpeg = EncodeVideoPicture({pixels.data(), 32, 32, 96, VideoFrame::Layout::Rgb24});
    // The 32x32 frame travels at half size, so its header says 16.
    ASSERT_EQ(JpegHeaderSize(jpeg)->width, 16);
    // Patch the frame header (SOF0: FF C0, length, precision, height, width) to 60000 x 60000.
    const std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the 2-byte marker come a 2-byte length and a 1-byte precision, so height sits at sof+5
    // and width at sof+7. Both are big-endian 16-bit values.
    for (std::size_t at : {sof + 5, sof + 7}) {
        jpeg[at] = static_cast<char>(60000 >> 8);
        jpeg[at + 1] = static_cast<char>(60000 & 0xFF);
    }
    // JpegHeaderSize reads the claimed size from the header alone, so the patch is visible without
    // decoding.
    ASSERT_EQ(JpegHeaderSize(jpeg)->width, 60000);
    EXPECT_FALSE(DecodeVideoPicture(jpeg));
    // At the limit a picture still decodes.
    EXPECT_TRUE(DecodeVideoPicture(
        EncodeVideoPicture({pixels.data(), 32, 32, 96, VideoFrame::Layout::Rgb24}), 16));
}

}  // namespace
}  // namespace tarnix
