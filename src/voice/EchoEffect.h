// SPDX-License-Identifier: MIT
// The echo/reverb effect on the own voice and in the Echo Setup loop: eight delayed taps of
// a delay line with feedback and a damping filter, on signed 16-bit interleaved PCM. All
// arithmetic is integer and saturating; a clipped sample raises the overflow flag (the
// Echo Setup window's LED) instead of wrapping around.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarnix {

struct EchoPreset {
    static constexpr int Taps = 8;
    static constexpr int MaxDelayLimit = 5000;  // ms; keeps the delay line bounded

    std::string description;        // the preset's name as listed
    int maxDelay = 1000;            // ms, 1...MaxDelayLimit
    int inputGain = 0;              // percent
    int inputPan = 0;               // -100 (left only) ... 100 (right only); ignored in mono
    int outputGain = 0;             // percent
    int feedBack = 0;               // percent, -99...99
    bool filter = true;             // damp the echoes (a gentle low-pass on the wet path)
    std::array<int, Taps> delay{};  // ms, 0...maxDelay
    std::array<int, Taps> gain{};   // percent, may be negative

    bool operator==(const EchoPreset&) const = default;
};

// Brings every value into its range (what the effect actually runs with).
EchoPreset ClampedPreset(EchoPreset preset);

class EchoEffect {
public:
    EchoEffect(int sampleRate, int channels);

    // Takes the settings; the delay lines are kept (and cleared) only when their length
    // changes, so moving a slider does not cut the echo tail.
    void Load(const EchoPreset& preset);
    const EchoPreset& Preset() const { return preset_; }
    int SampleRate() const { return rate_; }
    int Channels() const { return channels_; }

    // In place on interleaved frames; a trailing odd byte is left alone.
    void Process(char* pcm, std::size_t bytes);
    void Process(std::int16_t* samples, std::size_t count);
    // Silences the delay lines.
    void Reset();

    // True when a sample clipped since the last call; clears the flag.
    bool TakeOverflow();

private:
    int rate_;
    int channels_;
    EchoPreset preset_;
    std::size_t lineLength_ = 1;
    std::array<std::size_t, EchoPreset::Taps> tapSamples_{};
    std::vector<std::int16_t> line_;  // lineLength_ frames, interleaved
    std::vector<std::int64_t> damp_;  // filter state per channel
    std::size_t pos_ = 0;
    bool overflow_ = false;
};

}  // namespace tarnix
