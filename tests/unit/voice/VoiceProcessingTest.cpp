// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "voice/VoiceProcessing.h"

namespace tarnix {
namespace {

constexpr int kRate = 28000;
constexpr std::size_t kBlockSamples = 3200;  // one 6400-byte voice block

std::string ToBytes(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t n) {
    std::string bytes(n * 2, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::uint16_t>(samples[from + i]);
        bytes[2 * i] = static_cast<char>(v & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(v >> 8);
    }
    return bytes;
}

double Energy(const std::string& bytes) {
    double sum = 0;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) |
                                                 (static_cast<std::uint8_t>(bytes[i + 1]) << 8));
        sum += static_cast<double>(s) * s;
    }
    return sum;
}

double Db(double ratio) { return 10 * std::log10(ratio); }

// Speech-like loudspeaker signal: noise shaped by a slowly changing loudness.
std::vector<std::int16_t> Talk(std::size_t samples, unsigned seed) {
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::vector<std::int16_t> out(samples);
    double low = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        low = 0.7 * low + 0.3 * noise(random);  // a little less treble than white noise
        const double loud = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * static_cast<double>(i) / kRate);
        out[i] = static_cast<std::int16_t>(std::clamp(low * 6000 * loud, -32768.0, 32767.0));
    }
    return out;
}

TEST(VoiceProcessingTest, OffPassesBytesUnchanged) {
    std::mt19937 random(7);
    std::string block(6400 + 3, '\0');  // not whole frames, an odd byte at the end
    for (char& c : block) c = static_cast<char>(random());
    VoiceProcessing proc;
    std::string copy = block;
    proc.Process(copy.data(), copy.size());
    EXPECT_EQ(copy, block);
    // Switched on and off again: still untouched, played bytes or not.
    proc.SetNoiseSuppression(true);
    proc.SetEchoCancellation(true);
    proc.Process(copy.data(), copy.size());
    proc.SetNoiseSuppression(false);
    proc.SetEchoCancellation(false);
    copy = block;
    proc.Played(block.data(), block.size());
    proc.Process(copy.data(), copy.size());
    EXPECT_EQ(copy, block);
}

// The loudspeaker's signal comes back into the microphone 40 ms and 100 ms later, attenuated;
// after two seconds the canceller takes at least 10 dB of it out.
TEST(VoiceProcessingTest, EchoOfWhatIsPlayedIsCancelled) {
    for (std::size_t delay : {std::size_t{1120}, std::size_t{2800}}) {
        SCOPED_TRACE(delay);
        const std::size_t blocks = 30;  // 3.4 s
        const std::vector<std::int16_t> far = Talk(blocks * kBlockSamples, 3);
        std::vector<std::int16_t> mic(far.size());
        for (std::size_t i = delay; i < mic.size(); ++i)
            mic[i] = static_cast<std::int16_t>(0.4 * far[i - delay] +
                                               0.15 * (i > delay + 300 ? far[i - delay - 300] : 0));
        VoiceProcessing proc;
        proc.SetEchoCancellation(true);
        double in = 0, out = 0;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::string played = ToBytes(far, b * kBlockSamples, kBlockSamples);
            proc.Played(played.data(), played.size());
            std::string captured = ToBytes(mic, b * kBlockSamples, kBlockSamples);
            const double before = Energy(captured);
            proc.Process(captured.data(), captured.size());
            if (b * kBlockSamples >= 2 * kRate) {
                in += before;
                out += Energy(captured);
            }
        }
        ASSERT_GT(in, 0);
        EXPECT_LE(Db(out / in), -10.0);
    }
}

// Stationary noise in the pauses is lowered by at least 6 dB; a tone over it stays.
TEST(VoiceProcessingTest, NoiseInPausesIsSuppressedAndSpeechKept) {
    std::mt19937 random(11);
    std::normal_distribution<double> hiss(0, 600);
    const std::size_t blocks = 40;
    std::vector<std::int16_t> mic(blocks * kBlockSamples);
    const auto toneBlock = [](std::size_t b) { return b >= 25 && b < 30; };
    for (std::size_t i = 0; i < mic.size(); ++i) {
        double s = hiss(random);
        if (toneBlock(i / kBlockSamples))
            s += 8000 * std::sin(2 * M_PI * 440 * static_cast<double>(i) / kRate);
        mic[i] = static_cast<std::int16_t>(std::clamp(s, -32768.0, 32767.0));
    }
    VoiceProcessing proc;
    proc.SetNoiseSuppression(true);
    double pauseIn = 0, pauseOut = 0, toneIn = 0, toneOut = 0;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::string captured = ToBytes(mic, b * kBlockSamples, kBlockSamples);
        const double before = Energy(captured);
        proc.Process(captured.data(), captured.size());
        if (toneBlock(b) && b > 25) {
            toneIn += before;
            toneOut += Energy(captured);
        } else if (b * kBlockSamples >= 2 * kRate && !toneBlock(b) && b != 30) {
            // (Block 30 still carries the tone's end: the filter delays by a few samples.)
            pauseIn += before;
            pauseOut += Energy(captured);
        }
    }
    EXPECT_LE(Db(pauseOut / pauseIn), -6.0);
    EXPECT_GE(Db(toneOut / toneIn), -3.0);
}

}  // namespace
}  // namespace tarnix
