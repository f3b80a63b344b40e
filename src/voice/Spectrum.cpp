// SPDX-License-Identifier: MIT
#include "voice/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace tarnix {

std::vector<float> MagnitudeSpectrum(std::span<const std::int16_t> samples, int length) {
    // Rejects lengths below 2 and lengths that are not powers of two: length & (length - 1) clears
    // the lowest set bit, so 256 & 255 is 0 but 96 & 95 is 64.
    if (length < 2 || (length & (length - 1)) != 0) return {};
    const auto n = static_cast<std::size_t>(length);
    std::vector<std::complex<double>> a(n);
    const std::size_t have = std::min(n, samples.size());
    // The newest samples fill the end of the buffer: with 100 samples and length 256, a[156...255]
    // hold them and a[0...155] stay zero.
    const std::size_t from = samples.size() - have;
    for (std::size_t i = 0; i < have; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) /
                                              static_cast<double>(n - 1));
        a[n - have + i] = w * samples[from + i] / 32768.0;
    }
    // Reorders the input into bit-reversed index order (for n = 8, index 1 = 001 swaps with 4 =
    // 100), so the butterflies below can work in place.
    for (std::size_t i = 1, j = 0; i < n; ++i) {  // bit-reversed order
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Each pass doubles the transform size, combining pairs of half-size results with the twiddle
    // factor e^(-2πik/len).
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (std::size_t k = 0; k < len / 2; ++k) {
                const auto u = a[i + k];
                const auto v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= step;
            }
        }
    }
    std::vector<float> out(n / 2);
    // The Hann window's coherent gain is 1/2: scale so a full-scale sine reads about 1.
    for (std::size_t k = 0; k < n / 2; ++k)
        out[k] = static_cast<float>(std::abs(a[k]) * 4.0 / static_cast<double>(n));
    return out;
}

}  // namespace tarnix
