// SPDX-License-Identifier: MIT
// The spectrum display's numbers: a Hann-windowed radix-2 FFT of the newest samples.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnix {

inline constexpr int SpectrumFftLength = 256;

// Magnitudes of bins 0...length/2-1 of the last `length` samples (a power of two), each
// as a fraction of full scale (a full-scale sine in its bin reads about 1). Missing
// samples count as silence.
std::vector<float> MagnitudeSpectrum(std::span<const std::int16_t> samples,
                                     int length = SpectrumFftLength);

}  // namespace tarnix
