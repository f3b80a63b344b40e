// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "voice/EchoEffect.h"
#include "voice/PcmBlocks.h"
#include "voice/ReverbIni.h"
#include "voice/Spectrum.h"

namespace tarnix {
namespace {

// Parses the built-in INI text and loads one preset. On a missing name the check marks the test
// failed but still returns a default preset, so the remaining cases run.
EchoPreset Builtin(const char* name) {
    const auto p = ReverbIni::Parse(DefaultReverbIniText()).Load(name);
    EXPECT_TRUE(p) << name;
    return p.value_or(EchoPreset{});
}

std::vector<std::int16_t> Impulse(std::size_t length, std::int16_t height) {
    std::vector<std::int16_t> s(length, 0);
    s[0] = height;
    return s;
}

// Every non-zero output sample, by position.
std::map<std::size_t, int> NonZero(const std::vector<std::int16_t>& s) {
    // A map of position to value lets the comparison name the exact samples that differ from the
    // expected sparse output.
    std::map<std::size_t, int> out;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0) out[i] = s[i];
    return out;
}

TEST(EchoEffectTest, ImpulsesThroughPresets) {
    struct Case {
        const char* preset;
        bool filter;
        // At 28000 Hz, 150 ms is 4200 samples and 350 ms is 9800. The input gain gives 10000 * 80
        // % = 8000. The echo gives 8000 * 63 % = 5040.
        std::map<std::size_t, int> expected;  // 28000 Hz mono, impulse of 10000 at 0
    } cases[] = {
        // Input gain 80 %, one echo 150 ms later at 63 %.
        {"Simple Echo", false, {{0, 8000}, {4200, 5040}}},
        // The damping filter spreads the echo out (each sample half the one before).
        {"Simple Echo", true, {}},
        // Feedback 50 % on an echo of -50 % every 350 ms: each repeat a quarter of the last,
        // sign alternating, then gone.
        {"Long Echo",
         false,
         {{0, 8000},
          {9800, -4000},
          {19600, 1000},
          {29400, -250},
          {39200, 62},
          {49000, -15},
          {58800, 3}}},
    };
    // For "Long Echo", each repeat is the last one times -50 % and times 50 % feedback, so a
    // factor of -0.25, truncated toward zero: -4000, 1000, -250, 62, -15, 3. The next would be 0,
    // and it still falls inside the 70000 samples.
    for (const Case& c : cases) {
        EchoPreset p = Builtin(c.preset);
        p.filter = c.filter;
        EchoEffect fx(28000, 1);
        fx.Load(p);
        auto s = Impulse(70000, 10000);
        fx.Process(s.data(), s.size());
        if (!c.filter) {
            EXPECT_EQ(NonZero(s), c.expected) << c.preset;
        } else {
            EXPECT_EQ(s[0], 8000);
            EXPECT_EQ(s[4199], 0);
            // With the filter on, the echo peak is half of 5040, and each following sample halves
            // again.
            EXPECT_EQ(s[4200], 2520);
            EXPECT_EQ(s[4201], 1260);
            EXPECT_EQ(s[4202], 630);
        }
        // None of these cases reaches full scale, so no overflow is reported.
        EXPECT_FALSE(fx.TakeOverflow()) << c.preset;
    }
}

TEST(EchoEffectTest, ClippingSaturatesAndRaisesTheOverflowFlag) {
    EchoEffect fx(28000, 1);
    // Output is the input plus 150 % of itself at zero delay. For example, 30000 * 0.8 * 2.5 =
    // 60000 clips to 32767, while 1000 * 0.8 * 2.5 = 2000 fits.
    fx.Load(Builtin("Heavy Bass Boost"));  // 80 % in, +150 % boost without delay
    std::vector<std::int16_t> s = {30000, -30000, 1000};
    fx.Process(s.data(), s.size());
    EXPECT_EQ(s[0], 32767);
    EXPECT_EQ(s[1], -32768);
    EXPECT_EQ(s[2], 2000);
    EXPECT_TRUE(fx.TakeOverflow());
    // TakeOverflow reports the flag and resets it, so a second call without new clipping is false.
    EXPECT_FALSE(fx.TakeOverflow());  // taking clears it

    // A feedback loop that would grow without end stays at full scale, never wraps sign.
    EchoPreset runaway;
    runaway.inputGain = 100;
    runaway.outputGain = 100;
    runaway.feedBack = 99;
    runaway.filter = false;
    // A 1 ms delay at 28000 Hz is 28 samples. A 200 % tap with 99 % feedback grows each pass, so
    // the signal must saturate.
    runaway.delay[0] = 1;
    runaway.gain[0] = 200;
    EchoEffect loop(28000, 1);
    loop.Load(runaway);
    std::vector<std::int16_t> loud(28000, 3000);
    loop.Process(loud.data(), loud.size());
    EXPECT_TRUE(loop.TakeOverflow());
    // Saturation keeps every sample at or below full scale without flipping sign. After a second
    // of growth the last sample sits at 32767.
    for (std::int16_t v : loud) ASSERT_GE(v, 0);
    EXPECT_EQ(loud.back(), 32767);
}

TEST(EchoEffectTest, RangesAreClampedAndStereoPans) {
    EchoPreset p;
    p.maxDelay = 60000;
    p.inputGain = 100;
    p.outputGain = 100;
    p.feedBack = 500;
    p.filter = false;
    p.delay[0] = 9000;
    p.gain[0] = 50;
    EchoEffect fx(100, 1);
    fx.Load(p);
    // Load clamps out-of-range values: maxDelay and the tap delay both fall to MaxDelayLimit, and
    // feedback falls to 99.
    EXPECT_EQ(fx.Preset().maxDelay, EchoPreset::MaxDelayLimit);
    EXPECT_EQ(fx.Preset().delay[0], EchoPreset::MaxDelayLimit);
    EXPECT_EQ(fx.Preset().feedBack, 99);
    auto s = Impulse(600, 1000);
    fx.Process(s.data(), s.size());
    // At 100 Hz the echo lands at sample 500, so the clamped delay is 5000 ms. Its 50 % gain turns
    // 1000 into 500. The first feedback repeat would land at 1000, beyond the 600 samples.
    EXPECT_EQ(NonZero(s), (std::map<std::size_t, int>{{0, 1000}, {500, 500}}));

    EchoPreset right;
    right.inputGain = 100;
    right.outputGain = 100;
    right.inputPan = 100;  // right channel only
    EchoEffect stereo(44100, 2);
    stereo.Load(right);
    // Samples are interleaved left, right. A pan of 100 silences the left input and keeps the
    // right unchanged.
    std::vector<std::int16_t> frames = {1000, 1000, -500, -500};
    stereo.Process(frames.data(), frames.size());
    EXPECT_EQ(frames, (std::vector<std::int16_t>{0, 1000, 0, -500}));

    // The byte form works on little-endian samples of any alignment.
    EchoEffect bytes(28000, 1);
    bytes.Load(Builtin("Simple Echo"));
    // The first two bytes form 10000 low byte first. The odd third byte is not taken as a sample
    // and stays zero.
    std::string pcm = {'\x10', '\x27', '\x00'};  // 10000, then a stray byte
    bytes.Process(pcm.data(), pcm.size());
    // 10000 at 80 % input gain is 8000. The echo lies far beyond this one sample.
    EXPECT_EQ(PeakLevel(pcm.substr(0, 2)), 8000);
    EXPECT_EQ(pcm[2], '\0');
}

TEST(PcmBlocksTest, ReblockingAndPeak) {
    // Blocks are 4 bytes. Pop hands out only whole blocks, and any remainder stays pending until
    // later pushes complete it.
    PcmReblocker r(4);
    r.Push("abc");
    std::string b;
    EXPECT_FALSE(r.Pop(b));
    r.Push("defghij");
    ASSERT_TRUE(r.Pop(b));
    EXPECT_EQ(b, "abcd");
    ASSERT_TRUE(r.Pop(b));
    EXPECT_EQ(b, "efgh");
    EXPECT_FALSE(r.Pop(b));
    EXPECT_EQ(r.Pending(), 2u);
    r.Push("kl");
    ASSERT_TRUE(r.Pop(b));
    EXPECT_EQ(b, "ijkl");

    // The samples are little-endian: 0x8000 is -32768 and 0x7fff is 32767. The peak is the largest
    // magnitude, 32768, which int16 could not hold. Empty input gives 0.
    EXPECT_EQ(PeakLevel(std::string("\x00\x80\xff\x7f", 4)), 32768);
    EXPECT_EQ(PeakLevel(""), 0);
}

TEST(SpectrumTest, ASineShowsInItsBin) {
    std::vector<std::int16_t> sine(256);
    for (std::size_t i = 0; i < sine.size(); ++i)
        sine[i] =
            static_cast<std::int16_t>(16000 * std::sin(2 * 3.14159265358979 * 32.0 * i / 256));
    const auto bins = MagnitudeSpectrum(sine);
    ASSERT_EQ(bins.size(), 128u);
    const auto peak = std::max_element(bins.begin(), bins.end()) - bins.begin();
    EXPECT_EQ(peak, 32);
    // Magnitudes are relative to full scale: 16000 / 32768 is about 0.49.
    EXPECT_NEAR(bins[32], 16000.0 / 32768, 0.05);
    EXPECT_LT(bins[64], 0.01);
    // A length of 100 is not a power of two, so no spectrum is made.
    EXPECT_TRUE(MagnitudeSpectrum(sine, 100).empty());  // not a power of two
}

}  // namespace
}  // namespace tarnix
