// SPDX-License-Identifier: MIT
#include "contacts/WindowPosition.h"

namespace tarnix {

namespace {

// Reads the index-th little-endian 16-bit value from bytes 2*index and 2*index+1, giving 0..65535.
// A 5-byte file yields values 0 and 1 and nullopt from index 2. The unsigned char casts stop bytes
// above 0x7F from sign-extending.
std::optional<int> ReadU16(const std::string& bytes, std::size_t index) {
    const std::size_t at = index * 2;
    if (bytes.size() < at + 2) return std::nullopt;
    return static_cast<int>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<int>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

}  // namespace

WindowRect PlaceWindow(const std::optional<std::string>& positionFile, int designedWidth,
                       int designedHeight, const WorkArea& area) {
    WindowRect r;
    r.width = designedWidth;
    r.height = designedHeight;
    // Default is the designed size in the bottom-right corner, e.g. right 1920 and width 300 give
    // left 1620.
    r.left = area.right - r.width;
    r.top = area.bottom - r.height;
    if (positionFile) {
        const std::string& bytes = *positionFile;
        // A stored width or height of 20 or less is ignored and the designed size kept.
        if (auto w = ReadU16(bytes, 0); w && *w > 20) r.width = *w;
        if (auto h = ReadU16(bytes, 1); h && *h > 20) r.height = *h;
        // An earlier run's negative value reads back as a large one: the else branches
        // bring such a window back to the far edge.
        if (auto left = ReadU16(bytes, 2)) {
            r.left = *left < area.right ? *left : area.right - r.width;
        } else {
            r.left = area.right - r.width;
        }
        if (auto top = ReadU16(bytes, 3)) {
            r.top = *top < area.bottom ? *top : area.bottom - r.height;
        } else {
            r.top = area.bottom - r.height;
        }
    }
    // Pulls the window back from the right and bottom edges first, then clamps to 0, so a window
    // larger than the work area sits at 0 (not at the area's left or top) and overflows the far
    // edge.
    if (r.top + r.height > area.bottom) r.top = area.bottom - r.height;
    if (r.left + r.width > area.right) r.left = area.right - r.width;
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    return r;
}

std::string PositionFileBytes(const WindowRect& rect) {
    std::string out;
    for (int v : {rect.width, rect.height, rect.left, rect.top}) {
        // Keeps only the low 16 bits, so -10 is written as 65526. The order width, height, left,
        // top matches ReadU16 indices 0 to 3.
        const auto u = static_cast<unsigned>(v) & 0xFFFFu;
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

}  // namespace tarnix
