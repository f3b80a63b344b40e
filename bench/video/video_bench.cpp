// SPDX-License-Identifier: MIT
// Building the picture a publisher sends from a 640 x 480 frame.
//   BM_VideoPayload            BuildVideoPayload: 2 x 2 box downscale and one JPEG at Q70
//   BM_DownscaleThenEncode     the reference: a plain box downscale loop and one tjCompress2
//                              at Q70 (the payload may cost at most 1.2 times this)
//   BM_EncodeDecodeHalfEncode  encode at the library's default quality, decode at half
//                              scale, encode at Q70: the same picture in three passes
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

#include "video/VideoPayload.h"

namespace tarnix {
namespace {

constexpr int Width = 640, Height = 480;

// The frame is built once, on first use, and shared by all three benchmarks. It is RGB24 with red
// rising with x, green rising with y and blue as the low byte of x XOR y. This gives both smooth
// gradients and busy detail. At x = 320, red is 320 * 255 / 640 = 127.
const std::vector<std::uint8_t>& Frame() {
    static const std::vector<std::uint8_t> frame = [] {
        std::vector<std::uint8_t> f(static_cast<std::size_t>(Width) * Height * 3);
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                // The pixel offset is (y * Width + x) * 3. The cast to size_t comes before the
                // multiply.
                std::uint8_t* p = &f[(static_cast<std::size_t>(y) * Width + x) * 3];
                p[0] = static_cast<std::uint8_t>(x * 255 / Width);
                p[1] = static_cast<std::uint8_t>(y * 255 / Height);
                p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
            }
        return f;
    }();
    return frame;
}

// Compresses with 4:2:0 chroma subsampling and a row pitch of width * 3. The compressed buffer is
// freed at once, and only its size is returned.
std::size_t Encode(tjhandle handle, const std::uint8_t* rgb, int width, int height, int quality) {
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    tjCompress2(handle, rgb, width, width * 3, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, quality,
                0);
    tjFree(jpeg);
    return size;
}

void BM_VideoPayload(benchmark::State& state) {
    // Describes the shared frame as RGB24 with a pitch of Width * 3 bytes.
    const VideoFrame frame{Frame().data(), Width, Height, Width * 3, VideoFrame::Layout::Rgb24};
    for (auto _ : state) benchmark::DoNotOptimize(BuildVideoPayload("alice", frame));
}
BENCHMARK(BM_VideoPayload)->Unit(benchmark::kMicrosecond);

void BM_DownscaleThenEncode(benchmark::State& state) {
    tjhandle handle = tjInitCompress();
    const std::vector<std::uint8_t>& f = Frame();
    // The half-size buffer is allocated outside the loop, so only the scaling and the encode are
    // timed.
    std::vector<std::uint8_t> half(static_cast<std::size_t>(Width / 2) * (Height / 2) * 3);
    for (auto _ : state) {
        for (int y = 0; y < Height / 2; ++y)
            for (int x = 0; x < Width / 2; ++x)
                for (int c = 0; c < 3; ++c) {
                    // a is the top-left sample of the 2 x 2 box and b is the same sample one row
                    // lower. The +2 rounds the mean to the nearest value: samples 10, 11, 12 and
                    // 13 give (46 + 2) / 4 = 12.
                    const std::size_t a = (static_cast<std::size_t>(2 * y) * Width + 2 * x) * 3 + c;
                    const std::size_t b = a + static_cast<std::size_t>(Width) * 3;
                    half[(static_cast<std::size_t>(y) * (Width / 2) + x) * 3 + c] =
                        static_cast<std::uint8_t>((f[a] + f[a + 3] + f[b] + f[b + 3] + 2) / 4);
                }
        benchmark::DoNotOptimize(Encode(handle, half.data(), Width / 2, Height / 2, 70));
    }
    tjDestroy(handle);
}
BENCHMARK(BM_DownscaleThenEncode)->Unit(benchmark::kMicrosecond);

void BM_EncodeDecodeHalfEncode(benchmark::State& state) {
    tjhandle compress = tjInitCompress();
    tjhandle decompress = tjInitDecompress();
    std::vector<std::uint8_t> half(static_cast<std::size_t>(Width / 2) * (Height / 2) * 3);
    for (auto _ : state) {
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        // The full frame is encoded at quality 75 on each iteration.
        tjCompress2(compress, Frame().data(), Width, Width * 3, Height, TJPF_RGB, &jpeg, &size,
                    TJSAMP_420, 75, 0);
        // Asking for Width / 2 x Height / 2 with a pitch of Width / 2 * 3 makes the library scale
        // while decoding.
        tjDecompress2(decompress, jpeg, size, half.data(), Width / 2, Width / 2 * 3, Height / 2,
                      TJPF_RGB, 0);
        tjFree(jpeg);
        benchmark::DoNotOptimize(Encode(compress, half.data(), Width / 2, Height / 2, 70));
    }
    // Both handles outlive the loop and are destroyed after it.
    tjDestroy(compress);
    tjDestroy(decompress);
}
BENCHMARK(BM_EncodeDecodeHalfEncode)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnix

// Supplies main for the benchmarks in this file.
BENCHMARK_MAIN();
