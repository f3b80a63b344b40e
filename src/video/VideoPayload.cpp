// SPDX-License-Identifier: MIT
#include "video/VideoPayload.h"

#include <vector>

namespace tarnix {
namespace {

// The half-size picture as B, G, R, X rows, each pixel the rounded mean of a 2 x 2 block, into a
// buffer kept for the next frame (a fresh one would be mapped and faulted in every time).
template <int Step, int R, int G, int B>
void HalfSize(const VideoFrame& frame, int width, int height, std::uint8_t* out) {
    // Output row y averages source rows 2y and 2y+1. The ptrdiff_t cast keeps the offset from
    // overflowing int on tall frames.
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = frame.pixels + static_cast<std::ptrdiff_t>(2 * y) * frame.stride;
        const std::uint8_t* bottom = top + frame.stride;
        // Step is the number of bytes per source pixel, and R, G and B are the channel offsets.
        // Each output pixel is written as B, G, R, and its fourth byte is left unwritten.
        for (int x = 0; x < width; ++x, top += 2 * Step, bottom += 2 * Step, out += 4) {
            // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11, 11 give (43 + 2) / 4 =
            // 11.
            out[0] = static_cast<std::uint8_t>(
                (top[B] + top[B + Step] + bottom[B] + bottom[B + Step] + 2) / 4);
            out[1] = static_cast<std::uint8_t>(
                (top[G] + top[G + Step] + bottom[G] + bottom[G + Step] + 2) / 4);
            out[2] = static_cast<std::uint8_t>(
                (top[R] + top[R + Step] + bottom[R] + bottom[R + Step] + 2) / 4);
        }
    }
}

const std::uint8_t* HalfSize(const VideoFrame& frame, int width, int height) {
    // The buffer is reused on each thread, so the returned pointer stays valid only until the next
    // call on the same thread.
    thread_local std::vector<std::uint8_t> half;
    half.resize(static_cast<std::size_t>(width) * height * 4);
    // Rgb24 has R first in 3-byte pixels; Bgrx32 has B first in 4-byte pixels.
    if (frame.layout == VideoFrame::Layout::Rgb24)
        HalfSize<3, 0, 1, 2>(frame, width, height, half.data());
    else
        HalfSize<4, 2, 1, 0>(frame, width, height, half.data());
    return half.data();
}

}  // namespace

std::string VideoName(std::string_view name) {
    // For example, "bob" becomes "bob" followed by 13 blanks.
    std::string padded(name.substr(0, VideoNameLength));
    padded.resize(VideoNameLength, ' ');
    return padded;
}

namespace {

// The JPEG of the frame after prefix; false when there is none.
bool AppendVideoPicture(std::string& out, const VideoFrame& frame) {
    // Halving drops an odd last column or row: a 641 x 480 frame becomes 320 x 240. A frame
    // narrower or shorter than 2 pixels gives no picture.
    const int width = frame.width / 2, height = frame.height / 2;
    // Each source row must hold the full frame width, because HalfSize reads pixels in pairs
    // across the whole row.
    const int minStride = frame.width * (frame.layout == VideoFrame::Layout::Rgb24 ? 3 : 4);
    if (frame.pixels == nullptr || width < 1 || height < 1 || frame.stride < minStride)
        return false;
    const std::string jpeg =
        EncodeJpeg(HalfSize(frame, width, height), width, height, width * 4, VideoJpegQuality);
    out += jpeg;
    // Appending an empty result changes nothing; the false return tells the caller there is no
    // picture.
    return !jpeg.empty();
}

}  // namespace

std::string EncodeVideoPicture(const VideoFrame& frame) {
    std::string picture;
    AppendVideoPicture(picture, frame);
    return picture;
}

std::string BuildVideoPayload(std::string_view name, const VideoFrame& frame) {
    std::string payload = VideoName(name);
    // Returns an empty string rather than a name with nothing after it.
    return AppendVideoPicture(payload, frame) ? payload : std::string();
}

std::optional<ReceivedVideo> ParseVideoPayload(std::string_view payload) {
    // A payload of exactly 16 bytes yields an empty jpeg view.
    if (payload.size() < VideoNameLength) return std::nullopt;
    std::string_view name = payload.substr(0, VideoNameLength);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    // The jpeg view points into the payload, so the payload must outlive the result.
    return ReceivedVideo{std::string(name), payload.substr(VideoNameLength)};
}

std::optional<DecodedPicture> DecodeVideoPicture(std::string_view jpeg, int maxSide) {
    return DecodeJpegScaled(jpeg, 1, maxSide);
}

}  // namespace tarnix
