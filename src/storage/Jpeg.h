// SPDX-License-Identifier: MIT
// JPEG through TurboJPEG: the size a header promises, decoding at 1, 1/2, 1/4 or 1/8 of
// the full size (the decoder skips the work for the smaller scales) and encoding. Pictures
// come from other users and from files, so every call is total: a damaged picture gives
// no result, never a crash. Thread-safe (each call has its own TurboJPEG handle).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

struct PictureSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// A decoded picture, 4 bytes a pixel in the order B, G, R, 255 (a little-endian 0xFFRRGGBB,
// which is what QImage::Format_RGB32 reads).
struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4
};

// The size the header gives; nothing when the bytes are not a JPEG the decoder accepts.
std::optional<PictureSize> JpegHeaderSize(std::string_view jpeg);

// The size a picture of size full has when decoded at 1/denominator (rounded up, as the
// decoder does). denominator is 1, 2, 4 or 8; any other value counts as 1.
PictureSize ScaledJpegSize(PictureSize full, int denominator);

// Decodes at 1/denominator. Refuses, from the header alone, a picture whose full size is
// over maxSide in either direction, so a hostile header cannot make us allocate gigabytes.
std::optional<DecodedPicture> DecodeJpegScaled(std::string_view jpeg, int denominator = 1,
                                               int maxSide = 16384);

// The same into a buffer the caller owns (pitch bytes a row, at least width * 4), for
// callers that decode straight into their own image. The size must be ScaledJpegSize's.
bool DecodeJpegInto(std::string_view jpeg, int denominator, std::uint8_t* out, int width,
                    int height, int pitch);

// Encodes B, G, R, X pixels (pitch bytes a row) as a baseline JPEG; empty on failure.
std::string EncodeJpeg(const std::uint8_t* pixels, int width, int height, int pitch,
                       int quality = 90);

}  // namespace tarnix
