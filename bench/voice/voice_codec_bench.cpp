// SPDX-License-Identifier: MIT
// One 6400-byte block of speech through EncodeBlock and DecodeBlock (the library bound at
// run time), against libspeex linked directly doing the same work with the same settings:
// each frame converted to floats, encoded, its bytes copied out behind a length byte (and
// back). Goal: EncodeBlock within 1.1 times the raw encoder.
#include <benchmark/benchmark.h>
#include <speex/speex.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "voice/SpeexCodec.h"

namespace {

using namespace tarnix;

// Half a second of a voice-like signal: two tones and a little noise, 3200 samples a block.
std::string SpeechBlock() {
    // Builds 3200 little-endian 16-bit samples, 6400 bytes in all. A linear congruential generator
    // supplies noise; (noise >> 16) % 800 - 400 gives a value between -400 and 399. The peak of
    // 6000 + 3000 + 400 stays far below 32767, so the int16 cast cannot overflow.
    std::string pcm;
    std::uint32_t noise = 12345;
    for (int i = 0; i < 3200; ++i) {
        noise = noise * 1103515245 + 12345;
        const double t = i / 28000.0;
        const double v = 6000 * std::sin(2 * M_PI * 220 * t) +
                         3000 * std::sin(2 * M_PI * 1330 * t) +
                         static_cast<int>((noise >> 16) % 800) - 400;
        const auto s = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
        // Low byte first, then high byte.
        pcm += static_cast<char>(s & 0xFF);
        pcm += static_cast<char>(s >> 8);
    }
    return pcm;
}

// Built once on first use, so block generation is never timed.
const std::string& Block() {
    static const std::string block = SpeechBlock();
    return block;
}

// Drives libspeex directly: a narrowband encoder at complexity 2, quality 6 and kVoiceSampleRate.
// The frame size is read back from the encoder and sizes the float work buffer. The decoder runs
// with enhancement off.
struct Raw {
    Raw() {
        enc = speex_encoder_init(&speex_nb_mode);
        int complexity = 2, rate = kVoiceSampleRate, quality = 6, bitRate = 0;
        speex_encoder_ctl(enc, SPEEX_SET_COMPLEXITY, &complexity);
        speex_encoder_ctl(enc, SPEEX_SET_SAMPLING_RATE, &rate);
        speex_encoder_ctl(enc, SPEEX_SET_QUALITY, &quality);
        speex_encoder_ctl(enc, SPEEX_GET_BITRATE, &bitRate);
        speex_encoder_ctl(enc, SPEEX_GET_FRAME_SIZE, &frame);
        speex_bits_init(&encBits);
        dec = speex_decoder_init(&speex_nb_mode);
        int enh = 0;
        speex_decoder_ctl(dec, SPEEX_SET_ENH, &enh);
        speex_bits_init(&decBits);
        work.resize(static_cast<std::size_t>(frame));
    }
    ~Raw() {
        speex_bits_destroy(&encBits);
        speex_encoder_destroy(enc);
        speex_bits_destroy(&decBits);
        speex_decoder_destroy(dec);
    }
    // The payload is a frame-count byte, then for each frame a length byte and its bytes. Samples
    // beyond a whole number of frames are dropped: with narrowband's 160-sample frame, 3200
    // samples give 20 frames.
    std::string Encode(const std::string& pcm) {
        const auto* samples = reinterpret_cast<const std::int16_t*>(pcm.data());
        const int frames = static_cast<int>(pcm.size() / 2) / frame;
        std::string out(1, static_cast<char>(frames));
        char bytes[256];
        for (int f = 0; f < frames; ++f) {
            // Each int16 sample is converted to a float before encoding.
            for (int i = 0; i < frame; ++i)
                work[static_cast<std::size_t>(i)] = samples[f * frame + i];
            // The bits are reset per frame, so each frame's bytes stand alone.
            speex_bits_reset(&encBits);
            speex_encode(enc, work.data(), &encBits);
            // k is stored in a single length byte, and bytes holds at most 256.
            const int k = speex_bits_nbytes(&encBits);
            speex_bits_write(&encBits, bytes, k);
            out += static_cast<char>(k);
            out.append(bytes, static_cast<std::size_t>(k));
        }
        return out;
    }
    // at starts past the count byte. Each frame reads its length, decodes that many bytes and
    // advances by 1 + len. Float output is rounded to int16 and written low byte first.
    std::string Decode(const std::string& payload) {
        std::string out;
        std::size_t at = 1;
        for (int f = 0; f < static_cast<unsigned char>(payload[0]); ++f) {
            const std::size_t len = static_cast<unsigned char>(payload[at]);
            speex_bits_read_from(&decBits, payload.data() + at + 1, static_cast<int>(len));
            at += 1 + len;
            speex_decode(dec, &decBits, work.data());
            for (int i = 0; i < frame; ++i) {
                const auto v =
                    static_cast<std::int16_t>(std::nearbyint(work[static_cast<std::size_t>(i)]));
                out += static_cast<char>(v & 0xFF);
                out += static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
            }
        }
        return out;
    }
    void* enc;
    void* dec;
    SpeexBits encBits, decBits;
    int frame = 0;
    std::vector<float> work;
};

void BM_RawEncode(benchmark::State& state) {
    // The encoder is set up outside the loop, so only encoding is timed.
    Raw raw;
    for (auto _ : state) benchmark::DoNotOptimize(raw.Encode(Block()));
}
BENCHMARK(BM_RawEncode);

void BM_EncodeBlock(benchmark::State& state) {
    // The benchmark is skipped with an error when the codec library cannot be loaded.
    if (!LoadCodecLibrary("")) {
        state.SkipWithError("libspeex.so.1 not found");
        return;
    }
    SpeexCodec codec;
    codec.InitEncoder();
    for (auto _ : state) benchmark::DoNotOptimize(codec.EncodeBlock(Block()));
}
BENCHMARK(BM_EncodeBlock);

void BM_RawDecode(benchmark::State& state) {
    Raw raw;
    // The payload is encoded once, outside the loop, so only decoding is timed.
    const std::string payload = raw.Encode(Block());
    for (auto _ : state) benchmark::DoNotOptimize(raw.Decode(payload));
}
BENCHMARK(BM_RawDecode);

void BM_DecodeBlock(benchmark::State& state) {
    if (!LoadCodecLibrary("")) {
        state.SkipWithError("libspeex.so.1 not found");
        return;
    }
    SpeexCodec codec;
    // The encoder is needed to make the payload that the decoder then reads back.
    codec.InitEncoder();
    codec.InitDecoder();
    const std::string payload = codec.EncodeBlock(Block());
    for (auto _ : state) benchmark::DoNotOptimize(codec.DecodeBlock(payload));
}
BENCHMARK(BM_DecodeBlock);

}  // namespace

// Supplies main for the benchmarks in this file.
BENCHMARK_MAIN();
