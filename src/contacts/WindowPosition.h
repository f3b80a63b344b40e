// SPDX-License-Identifier: MIT
// position.dat of the contact list: width, height, left, top as four little-endian unsigned
// 16-bit values, and the placement rule that keeps the window on the work area. Pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

struct WindowRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowRect&) const = default;
};

// Right and bottom are the work area's edges (one past its last pixel).
struct WorkArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Where the contact list goes: from the file's bytes when there is a file (a file shorter
// than 8 bytes gives the values it holds in full, the rest keep the defaults), else the
// designed size in the bottom-right corner; then pulled onto the work area.
WindowRect PlaceWindow(const std::optional<std::string>& positionFile, int designedWidth,
                       int designedHeight, const WorkArea& area);

// The 8 bytes written on close (low 16 bits of each value).
std::string PositionFileBytes(const WindowRect& rect);

}  // namespace tarnix
