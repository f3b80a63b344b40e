// SPDX-License-Identifier: MIT
#include "voice/EchoEffect.h"

#include <algorithm>
#include <cstring>

namespace tarnix {

// maxDelay is clamped first because the tap delays are clamped against it. For example, maxDelay 0
// becomes 1, and a delay of 300 then becomes 1.
EchoPreset ClampedPreset(EchoPreset p) {
    p.maxDelay = std::clamp(p.maxDelay, 1, EchoPreset::MaxDelayLimit);
    p.inputGain = std::clamp(p.inputGain, -1000, 1000);
    p.outputGain = std::clamp(p.outputGain, -1000, 1000);
    p.inputPan = std::clamp(p.inputPan, -100, 100);
    p.feedBack = std::clamp(p.feedBack, -99, 99);
    for (int i = 0; i < EchoPreset::Taps; ++i) {
        p.delay[i] = std::clamp(p.delay[i], 0, p.maxDelay);
        p.gain[i] = std::clamp(p.gain[i], -1000, 1000);
    }
    return p;
}

// A sample rate below 1 becomes 1, and channels are kept to 1 or 2. Loading the default preset
// builds the delay line.
EchoEffect::EchoEffect(int sampleRate, int channels)
    : rate_(std::max(1, sampleRate)), channels_(std::clamp(channels, 1, 2)) {
    Load(EchoPreset{});
}

void EchoEffect::Load(const EchoPreset& preset) {
    preset_ = ClampedPreset(preset);
    // Length in frames is maxDelay * rate / 1000 + 1, computed in 64 bits: 1000 ms at 44100 Hz
    // gives 44101. The extra frame lets a tap at maxDelay still reach back.
    const std::size_t length =
        static_cast<std::size_t>(static_cast<std::int64_t>(preset_.maxDelay) * rate_ / 1000) + 1;
    if (length != lineLength_ || line_.empty()) {
        lineLength_ = length;
        line_.assign(lineLength_ * static_cast<std::size_t>(channels_), 0);
        pos_ = 0;
    }
    // The filter state is reset on every Load. Tap delays are capped at lineLength_ - 1 so a tap
    // never reads the frame being written.
    damp_.assign(static_cast<std::size_t>(channels_), 0);
    for (int i = 0; i < EchoPreset::Taps; ++i)
        tapSamples_[i] = std::min<std::size_t>(
            static_cast<std::size_t>(static_cast<std::int64_t>(preset_.delay[i]) * rate_ / 1000),
            lineLength_ - 1);
}

void EchoEffect::Reset() {
    std::fill(line_.begin(), line_.end(), std::int16_t{0});
    std::fill(damp_.begin(), damp_.end(), std::int64_t{0});
    pos_ = 0;
}

bool EchoEffect::TakeOverflow() {
    const bool was = overflow_;
    overflow_ = false;
    return was;
}

void EchoEffect::Process(char* pcm, std::size_t bytes) {
    // Samples are little-endian on the wire and in files; work on a copy per sample so the
    // buffer's alignment does not matter.
    const std::size_t count = bytes / 2;
    // count is bytes / 2, so an odd trailing byte is neither read nor written.
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                               (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
    Process(samples.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto u = static_cast<std::uint16_t>(samples[i]);
        pcm[2 * i] = static_cast<char>(u & 0xFF);
        pcm[2 * i + 1] = static_cast<char>(u >> 8);
    }
}

// For each sample, x = s * inputGain * pan / 10000. In stereo with inputPan 30, the left pan is 70
// and the right is 100. The wet sum of the taps is divided by 100 and, with the filter on,
// averaged with the previous wet value. The line stores x + wet * feedBack / 100, and the output
// is (x + wet) * outputGain / 100.
void EchoEffect::Process(std::int16_t* samples, std::size_t count) {
    const auto saturate = [this](std::int64_t v) {
        if (v > 32767) {
            overflow_ = true;
            return std::int16_t{32767};
        }
        if (v < -32768) {
            overflow_ = true;
            return std::int16_t{-32768};
        }
        return static_cast<std::int16_t>(v);
    };
    const std::size_t ch = static_cast<std::size_t>(channels_);
    const std::size_t frames = count / ch;
    for (std::size_t f = 0; f < frames; ++f) {
        for (std::size_t c = 0; c < ch; ++c) {
            std::int64_t pan = 100;
            if (ch == 2)
                pan = c == 0 ? std::min(100, 100 - preset_.inputPan)
                             : std::min(100, 100 + preset_.inputPan);
            std::int16_t& s = samples[f * ch + c];
            const std::int64_t x = std::int64_t{s} * preset_.inputGain * pan / 10000;
            std::int64_t wet = 0;
            for (int t = 0; t < EchoPreset::Taps; ++t) {
                if (preset_.gain[t] == 0) continue;
                const std::size_t d = tapSamples_[t];
                // A tap without delay is the dry input itself (a boost), never the line
                // being written, so it cannot close a loop.
                const std::int64_t v =
                    d == 0 ? x : line_[((pos_ + lineLength_ - d) % lineLength_) * ch + c];
                wet += v * preset_.gain[t];
            }
            wet /= 100;
            if (preset_.filter) {
                wet = (wet + damp_[c]) / 2;
                damp_[c] = wet;
            }
            line_[pos_ * ch + c] = saturate(x + wet * preset_.feedBack / 100);
            s = saturate((x + wet) * preset_.outputGain / 100);
        }
        // The write position advances once per frame, after every channel of that frame has been
        // handled.
        pos_ = (pos_ + 1) % lineLength_;
    }
}

}  // namespace tarnix
