// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "contacts/WindowPosition.h"

namespace tarnix {
namespace {

// Tests how a window position is read from and written to file bytes. U16s builds such files as
// little-endian 16-bit values in width, height, left, top order, so 210 becomes the bytes 0xD2 and
// 0x00. PlaceWindow fits what it reads to a 1024 by 740 work area with a 200 by 400 fallback size.
std::string U16s(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return out;
}

TEST(WindowPositionTest, PlacementFromFileAndWorkArea) {
    const WorkArea area{0, 0, 1024, 740};
    struct Case {
        const char* what;
        std::optional<std::string> file;
        WindowRect expected;
    };
    // Without a usable size the 200 by 400 window sits bottom-right, at 1024 - 200 = 824 and 740 -
    // 400 = 340; a stored 300 by 500 gives 724 and 240 the same way.
    const Case cases[] = {
        {"no file: bottom-right corner", std::nullopt, {824, 340, 200, 400}},
        {"stored place", U16s({210, 500, 100, 50}), {100, 50, 210, 500}},
        {"width and height of 20 or less are ignored", U16s({20, 5, 100, 50}), {100, 50, 200, 400}},
        {"width 21 is taken", U16s({21, 400, 100, 50}), {100, 50, 21, 400}},
        {"top below the work area ends at its bottom",
         U16s({200, 400, 100, 900}),
         {100, 340, 200, 400}},
        {"window running past the bottom is pulled up",
         U16s({200, 400, 100, 600}),
         {100, 340, 200, 400}},
        {"negative left read back as large value: right edge",
         U16s({200, 400, 65535, 50}),
         {824, 50, 200, 400}},
        {"left past the right edge", U16s({200, 400, 1000, 50}), {824, 50, 200, 400}},
        {"window higher than the work area sits at the top",
         U16s({200, 900, 10, 10}),
         {10, 0, 200, 900}},
        {"short file keeps what it holds in full", U16s({300, 500}), {724, 240, 300, 500}},
        {"one odd byte is no value", std::string("\x2c"), {824, 340, 200, 400}},
        {"empty file", std::string(), {824, 340, 200, 400}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceWindow(c.file, 200, 400, area), c.expected) << c.what;
    }
}

TEST(WindowPositionTest, FileBytesRoundTripAndKeepLow16Bits) {
    EXPECT_EQ(PositionFileBytes({100, 50, 210, 500}), U16s({210, 500, 100, 50}));
    // A window partly off the left edge is written as its low 16 bits.
    EXPECT_EQ(PositionFileBytes({-1, 0, 200, 400}), U16s({200, 400, 0xFFFF, 0}));
    const WindowRect r{33, 44, 250, 480};
    // The 10 by 10 fallback size goes unused because the bytes hold a size above 20.
    EXPECT_EQ(PlaceWindow(PositionFileBytes(r), 10, 10, {0, 0, 1920, 1080}), r);
}

}  // namespace
}  // namespace tarnix
