// SPDX-License-Identifier: MIT
// The picture a publisher sends into a room: the grabbed frame at half its width and height
// as one JPEG of quality 70, after the publisher's name padded to 16 characters. Pure; the
// capture control hands frames over as pixel rows, the room window shows what this decodes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/Jpeg.h"

namespace tarnix {

inline constexpr std::size_t VideoNameLength = 16;
inline constexpr int VideoJpegQuality = 70;
// A received picture whose header claims more than this in either direction is dropped
// before any pixel is allocated.
inline constexpr int MaxVideoPictureSide = 2048;

// Pixel rows as the capture side holds them.
struct VideoFrame {
    enum class Layout { Rgb24, Bgrx32 };  // Bgrx32: 32-bit 0xffRRGGBB words, little endian
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // bytes per row
    Layout layout = Layout::Rgb24;
};

// A name cut or padded with blanks to exactly 16 characters.
std::string VideoName(std::string_view name);

// The frame averaged over 2 x 2 blocks (an odd last column or row is dropped) and encoded as
// JPEG of quality 70; empty for a frame smaller than 2 x 2 or when encoding fails.
std::string EncodeVideoPicture(const VideoFrame& frame);
// VideoName(name) followed by EncodeVideoPicture(frame); empty when there is no picture.
std::string BuildVideoPayload(std::string_view name, const VideoFrame& frame);

struct ReceivedVideo {
    std::string name;       // the first 16 characters without trailing blanks
    std::string_view jpeg;  // the rest, pointing into the payload
};
// Nullopt for a payload too short to carry a name.
std::optional<ReceivedVideo> ParseVideoPayload(std::string_view payload);

// Decodes a received picture (B, G, R, 255 pixels) when its header says at most maxSide in
// both directions; nullopt otherwise or when it does not decode.
std::optional<DecodedPicture> DecodeVideoPicture(std::string_view jpeg,
                                                 int maxSide = MaxVideoPictureSide);

}  // namespace tarnix
