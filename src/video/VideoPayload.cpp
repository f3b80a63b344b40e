// SPDX-License-Identifier: MIT
#include "video/VideoPayload.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace tarnix {
namespace {

struct TjFree {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

// One handle per thread and direction: making one costs more than a small picture.
tjhandle Compressor() {
    thread_local TjHandle handle(tjInitCompress());
    return handle.get();
}
tjhandle Decompressor() {
    thread_local TjHandle handle(tjInitDecompress());
    return handle.get();
}

// The half-size picture as RGB rows, each pixel the rounded mean of a 2 x 2 block, into a
// buffer kept for the next frame (a fresh one would be mapped and faulted in every time).
template <int Step, int R, int G, int B>
void HalfSize(const VideoFrame& frame, int width, int height, std::uint8_t* out) {
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* top = frame.pixels + static_cast<std::ptrdiff_t>(2 * y) * frame.stride;
        const std::uint8_t* bottom = top + frame.stride;
        for (int x = 0; x < width; ++x, top += 2 * Step, bottom += 2 * Step, out += 3) {
            out[0] = static_cast<std::uint8_t>(
                (top[R] + top[R + Step] + bottom[R] + bottom[R + Step] + 2) / 4);
            out[1] = static_cast<std::uint8_t>(
                (top[G] + top[G + Step] + bottom[G] + bottom[G + Step] + 2) / 4);
            out[2] = static_cast<std::uint8_t>(
                (top[B] + top[B + Step] + bottom[B] + bottom[B + Step] + 2) / 4);
        }
    }
}

const std::uint8_t* HalfSize(const VideoFrame& frame, int width, int height) {
    thread_local std::vector<std::uint8_t> half;
    half.resize(static_cast<std::size_t>(width) * height * 3);
    if (frame.layout == VideoFrame::Layout::Rgb24)
        HalfSize<3, 0, 1, 2>(frame, width, height, half.data());
    else
        HalfSize<4, 2, 1, 0>(frame, width, height, half.data());
    return half.data();
}

}  // namespace

std::string VideoName(std::string_view name) {
    std::string padded(name.substr(0, VideoNameLength));
    padded.resize(VideoNameLength, ' ');
    return padded;
}

namespace {

// The JPEG of the frame after prefix; false when there is none.
bool AppendVideoPicture(std::string& out, const VideoFrame& frame) {
    const int width = frame.width / 2, height = frame.height / 2;
    const int minStride = frame.width * (frame.layout == VideoFrame::Layout::Rgb24 ? 3 : 4);
    if (frame.pixels == nullptr || width < 1 || height < 1 || frame.stride < minStride)
        return false;
    const std::uint8_t* half = HalfSize(frame, width, height);
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompress2(Compressor(), half, width, width * 3, height, TJPF_RGB, &jpeg, &size,
                    TJSAMP_420, VideoJpegQuality, TJFLAG_FASTDCT) != 0) {
        tjFree(jpeg);
        return false;
    }
    out.append(reinterpret_cast<const char*>(jpeg), size);
    tjFree(jpeg);
    return true;
}

}  // namespace

std::string EncodeVideoPicture(const VideoFrame& frame) {
    std::string picture;
    AppendVideoPicture(picture, frame);
    return picture;
}

std::string BuildVideoPayload(std::string_view name, const VideoFrame& frame) {
    std::string payload = VideoName(name);
    return AppendVideoPicture(payload, frame) ? payload : std::string();
}

std::optional<ReceivedVideo> ParseVideoPayload(std::string_view payload) {
    if (payload.size() < VideoNameLength) return std::nullopt;
    std::string_view name = payload.substr(0, VideoNameLength);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return ReceivedVideo{std::string(name), payload.substr(VideoNameLength)};
}

std::optional<JpegSize> ReadJpegSize(std::string_view jpeg) {
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    if (jpeg.empty() ||
        tjDecompressHeader3(Decompressor(), reinterpret_cast<const unsigned char*>(jpeg.data()),
                            static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                            &colorspace) != 0 ||
        width < 1 || height < 1)
        return std::nullopt;
    return JpegSize{width, height};
}

std::optional<RgbPicture> DecodeVideoPicture(std::string_view jpeg, int maxSide) {
    const auto size = ReadJpegSize(jpeg);
    if (!size || size->width > maxSide || size->height > maxSide) return std::nullopt;
    RgbPicture picture{size->width, size->height, {}};
    picture.pixels.resize(static_cast<std::size_t>(size->width) * size->height * 3);
    if (tjDecompress2(Decompressor(), reinterpret_cast<const unsigned char*>(jpeg.data()),
                      static_cast<unsigned long>(jpeg.size()),
                      reinterpret_cast<unsigned char*>(picture.pixels.data()), size->width,
                      size->width * 3, size->height, TJPF_RGB, 0) != 0)
        return std::nullopt;
    return picture;
}

}  // namespace tarnix
