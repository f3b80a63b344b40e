// SPDX-License-Identifier: MIT
// The "1/8" step of the photo editor on a 4000 x 3000 camera picture, beside a bare
// tjDecompress2 at 1/8 into a buffer allocated once. The editor's step is what
// DecodeJpegImage does: the header read for the size, a fresh picture of that size, the
// decode straight into it (DecodeJpegInto); DecodeJpegScaled is the same in one call.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <vector>

#include "storage/Jpeg.h"

namespace {

const std::string& CameraJpeg() {
    static const std::string jpeg = [] {
        const int w = 4000, h = 3000;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
                p[0] = static_cast<std::uint8_t>(x * 255 / w);
                p[1] = static_cast<std::uint8_t>(y * 255 / h);
                p[2] = static_cast<std::uint8_t>((x ^ y) & 0xFF);
            }
        return tarnix::EncodeJpeg(pixels.data(), w, h, w * 4, 85);
    }();
    return jpeg;
}

void BM_RawTjDecompressEighth(benchmark::State& state) {
    const std::string& jpeg = CameraJpeg();
    tjhandle h = tjInitDecompress();
    std::vector<unsigned char> out(500 * 375 * 4);
    for (auto _ : state) {
        tjDecompress2(h, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(),
                      out.data(), 500, 500 * 4, 375, TJPF_BGRA, 0);
        benchmark::DoNotOptimize(out.data());
    }
    tjDestroy(h);
}
BENCHMARK(BM_RawTjDecompressEighth)->Unit(benchmark::kMillisecond);

void BM_PhotoEditorEighth(benchmark::State& state) {
    const std::string& jpeg = CameraJpeg();
    for (auto _ : state) {
        const std::optional<tarnix::PictureSize> full = tarnix::JpegHeaderSize(jpeg);
        const tarnix::PictureSize size = tarnix::ScaledJpegSize(*full, 8);
        std::vector<std::uint8_t> picture(static_cast<std::size_t>(size.width) * size.height * 4);
        if (!tarnix::DecodeJpegInto(jpeg, 8, picture.data(), size.width, size.height,
                                    size.width * 4))
            state.SkipWithError("no picture");
        benchmark::DoNotOptimize(picture.data());
    }
}
BENCHMARK(BM_PhotoEditorEighth)->Unit(benchmark::kMillisecond);

void BM_CoreDecodeEighth(benchmark::State& state) {
    const std::string& jpeg = CameraJpeg();
    for (auto _ : state) {
        auto picture = tarnix::DecodeJpegScaled(jpeg, 8);
        benchmark::DoNotOptimize(picture);
    }
}
BENCHMARK(BM_CoreDecodeEighth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
