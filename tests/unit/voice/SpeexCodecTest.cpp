// SPDX-License-Identifier: MIT
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "voice/SpeexCodec.h"

namespace tarnix {
namespace {

namespace fs = std::filesystem;

// Each sample is written low byte first. Going through uint16 keeps the two's-complement bits, so
// -2 becomes FE FF.
std::string Pcm(const std::vector<std::int16_t>& samples) {
    std::string out;
    for (std::int16_t s : samples) {
        out += static_cast<char>(static_cast<std::uint16_t>(s) & 0xFF);
        out += static_cast<char>(static_cast<std::uint16_t>(s) >> 8);
    }
    return out;
}
// Pairs bytes back into samples low byte first. An odd trailing byte is ignored.
std::vector<std::int16_t> Samples(std::string_view pcm) {
    std::vector<std::int16_t> out;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2)
        out.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(pcm[i]) |
                                                (static_cast<unsigned char>(pcm[i + 1]) << 8)));
    return out;
}

// A 6400-byte block of silence with the given samples set.
std::string Block(std::initializer_list<std::pair<std::size_t, std::int16_t>> set) {
    // 6400 bytes are 3200 samples, which make 20 frames of 160.
    std::vector<std::int16_t> s(kVoiceBlockBytes / 2, 0);
    for (auto [at, v] : set) s[at] = v;
    return Pcm(s);
}

// A voice payload's frame lengths, or nothing when it breaks the layout.
std::optional<std::vector<std::size_t>> FrameLengths(std::string_view p) {
    if (p.empty()) return std::nullopt;
    std::vector<std::size_t> out;
    std::size_t at = 1;
    for (std::size_t f = 0; f < static_cast<unsigned char>(p[0]); ++f) {
        if (at >= p.size()) return std::nullopt;
        const std::size_t len = static_cast<unsigned char>(p[at]);
        if (len == 0 || at + 1 + len > p.size()) return std::nullopt;
        out.push_back(len);
        at += 1 + len;
    }
    if (at != p.size()) return std::nullopt;
    return out;
}

class TempDir {
public:
    TempDir() {
        char name[] = "/tmp/tarnix-codec-XXXXXX";
        // mkdtemp fills in the X characters of the local buffer in place and creates the folder.
        // path_ keeps the result after the buffer goes away.
        path_ = mkdtemp(name);
    }
    // Removes the folder together with anything created in it.
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// The real library, from a program folder without tarnix.dat.
class SpeexCodecTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The empty folder has no tarnix.dat, so loading falls back to the system libspeex.so.1.
        ASSERT_TRUE(LoadCodecLibrary(empty_.Path().string())) << "libspeex.so.1 is needed";
        ASSERT_EQ(CodecLibraryFile(), "libspeex.so.1");
        ASSERT_TRUE(codec_.InitEncoder());
        ASSERT_TRUE(codec_.InitDecoder());
    }
    void TearDown() override {
        // Codec states are freed first, because the library refuses to unload while any state is
        // alive.
        codec_.FreeCodec();
        EXPECT_TRUE(UnloadCodecLibrary());
    }

    TempDir empty_;
    SpeexCodec codec_;
};

TEST_F(SpeexCodecTest, NarrowbandFramesOfOneSixtySamples) {
    // Narrowband frames are 160 samples, for both encoder and decoder.
    EXPECT_EQ(codec_.EncoderFrameSize(), 160);
    EXPECT_EQ(codec_.DecoderFrameSize(), 160);
}

TEST_F(SpeexCodecTest, EncodesSilenceAsTheMarkerAndSpeechAsTwentyFrames) {
    struct Case {
        const char* what;
        std::string pcm;
        std::optional<std::size_t> frames;  // nullopt: the silence marker
    };
    // A block counts as speech only when at least two samples exceed 400 in magnitude, wherever
    // they sit. Bytes beyond whole frames are dropped, so 6400 + 200 bytes still give 20 frames.
    // Input shorter than one frame gives a lone zero count byte, even when loud.
    const std::vector<Case> cases = {
        {"zeros", Block({}), std::nullopt},
        {"one sample at 401", Block({{100, 401}}), std::nullopt},
        {"two samples at 400 and -400", Block({{1, 400}, {2, -400}}), std::nullopt},
        {"two samples at 401", Block({{100, 401}, {3000, 401}}), 20},
        {"two samples at -401", Block({{0, -401}, {3199, -401}}), 20},
        {"speech in the trailing samples counts", Block({{3199, 500}, {3198, 500}}), 20},
        {"a block and a half frame", Block({{0, 9000}, {1, 9000}}) + std::string(200, '\x10'), 20},
        {"shorter than one frame", Pcm({1000, -1000, 5}), 0},
    };
    for (const Case& c : cases) {
        const std::string payload = codec_.EncodeBlock(c.pcm);
        if (!c.frames) {
            EXPECT_EQ(payload, SilenceMarker()) << c.what;
        } else if (*c.frames == 0) {
            EXPECT_EQ(payload, std::string(1, '\0')) << c.what;
        } else {
            const auto lengths = FrameLengths(payload);
            ASSERT_TRUE(lengths) << c.what;
            EXPECT_EQ(lengths->size(), *c.frames) << c.what;
        }
    }
    // The marker is one frame holding one byte.
    EXPECT_EQ(SilenceMarker(), std::string_view("\x01\x01\x30", 3));
}

TEST_F(SpeexCodecTest, DecodesTheLayoutOrNothing) {
    const std::string speech = codec_.EncodeBlock(Block({{0, 3000}, {1, -3000}, {50, 8000}}));
    struct Case {
        const char* what;
        std::string payload;
        std::size_t bytes;
    };
    // A frame length running past the input discards everything. Input that ends at a frame
    // boundary before the count is reached keeps the frames decoded so far: one frame gives 160
    // samples, 320 bytes.
    const std::vector<Case> cases = {
        {"silence marker", std::string(SilenceMarker()), kVoiceBlockBytes},
        {"speech", speech, kVoiceBlockBytes},
        {"empty", "", 0},
        {"count 0", std::string("\x00\x01\x30", 3), 0},
        {"count claims more than follow", std::string("\x05\x01\x30", 3), 0},
        {"frame length 0", std::string("\x01\x00\x30", 3), 0},
        {"frame longer than what follows", std::string("\x01\x05\x30", 3), 0},
        {"one good frame then a bad one",
         speech.substr(0, 2 + static_cast<unsigned char>(speech[1])) + "\x09", 0},
        {"input used up before the count",
         "\x03" + speech.substr(1, 1 + static_cast<unsigned char>(speech[1])), 320},
    };
    for (const Case& c : cases) EXPECT_EQ(codec_.DecodeBlock(c.payload).size(), c.bytes) << c.what;
    // The silence marker decodes to a full block of zero samples.
    EXPECT_EQ(codec_.DecodeBlock(SilenceMarker()), std::string(kVoiceBlockBytes, '\0'));
}

TEST_F(SpeexCodecTest, SpeechSurvivesTheRoundTrip) {
    // A 700 Hz tone: what comes back has about the same loudness.
    std::vector<std::int16_t> tone(kVoiceBlockBytes / 2);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = static_cast<std::int16_t>(8000 * std::sin(2 * 3.14159265 * 700 * i / 28000.0));
    double in = 0, out = 0;
    std::vector<std::int16_t> back;
    // Only the third round is measured, so the decoder has already seen earlier blocks.
    for (int round = 0; round < 3; ++round)  // the decoder settles after a block
        back = Samples(codec_.DecodeBlock(codec_.EncodeBlock(Pcm(tone))));
    ASSERT_EQ(back.size(), tone.size());
    for (std::size_t i = 0; i < tone.size(); ++i) {
        in += double(tone[i]) * tone[i];
        out += double(back[i]) * back[i];
    }
    // Compares the energy of what comes back with what went in. The ratio of RMS levels must be
    // within 0.3 of 1.
    EXPECT_NEAR(std::sqrt(out / in), 1.0, 0.3);
}

// ---- The binding, through the stand-in library the tests build ----

std::string StubCalls(const std::string& file) {
    // RTLD_NOLOAD returns a handle only if the file is already loaded and never loads it. The
    // dlclose drops only that extra reference.
    void* h = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!h) return "(not loaded)";
    // stub_calls returns the library's own log of calls so far, one entry per call ended by ';'.
    auto calls = reinterpret_cast<const char* (*)()>(dlsym(h, "stub_calls"));
    std::string out = calls ? calls() : "(no log)";
    dlclose(h);
    return out;
}

TEST(SpeexBindingTest, TheProgramFolderComesFirstInBothSpellings) {
    struct Case {
        const char* form;
        const char* mode;
    };
    for (const Case& c : {Case{"underscore", "nb_mode;"}, Case{"plain", "lib_get_mode 0;"}}) {
        const std::string dir = std::string(TARNIX_STUB_CODEC_DIR) + "/" + c.form;
        const std::string file = dir + "/tarnix.dat";
        ASSERT_TRUE(LoadCodecLibrary(dir)) << c.form;
        // A tarnix.dat in the given program folder is loaded ahead of libspeex.so.1.
        EXPECT_EQ(CodecLibraryFile(), file);
        {
            SpeexCodec codec;
            ASSERT_TRUE(codec.InitEncoder());
            ASSERT_TRUE(codec.InitDecoder());
            // The log shows the order of setup: mode lookup, encoder creation and its settings,
            // two bit buffers, then the decoder and its settings.
            EXPECT_EQ(StubCalls(file),
                      std::string(c.mode) +
                          "enc_init;enc_ctl 16=2;enc_ctl 24=28000;enc_ctl 4=6;enc_ctl 19=0;"
                          "enc_ctl 3=0;bits_init;bits_init;" +
                          c.mode + "dec_init;dec_ctl 3=0;dec_ctl 0=0;")
                << c.form;
            // The library stays while codec states live.
            EXPECT_FALSE(UnloadCodecLibrary());
            EXPECT_TRUE(CodecLibraryLoaded());

            // Every frame goes through the library: 'E' and the frame's first sample.
            std::string pcm = Block({{0, 1000}, {1, 1000}, {160, -2}});
            const std::string payload = codec.EncodeBlock(pcm);
            // One count byte plus 20 frames, each a length byte of 3 followed by 'E' and two
            // sample bytes.
            ASSERT_EQ(payload.size(), 1u + 20 * 4);
            // 0x14 is 20 frames. The first frame has length 3, then 'E' and sample 0, which is
            // 1000, as E8 03.
            EXPECT_EQ(payload.substr(0, 5), std::string("\x14\x03"
                                                        "E\xE8\x03",
                                                        5));
            // The second frame begins at sample 160, where -2 is stored as FE FF.
            EXPECT_EQ(payload.substr(5, 4), std::string("\x03"
                                                        "E\xFE\xFF",
                                                        4));

            // Decoded values round halves to even and clamp rather than wrap.
            const auto decoded =
                Samples(codec.DecodeBlock("\x01\x01"
                                          "C"));
            // One decoded frame yields 160 samples.
            ASSERT_EQ(decoded.size(), 160u);
            EXPECT_EQ(std::vector<std::int16_t>(decoded.begin(), decoded.begin() + 8),
                      (std::vector<std::int16_t>{32767, -32768, 2, 4, -2, 32767, -32768, 0}));
            // A silent frame replaces what came before it in the payload.
            EXPECT_EQ(codec.DecodeBlock("\x02\x01"
                                        "A"
                                        "\x01"
                                        "0"),
                      std::string(kVoiceBlockBytes, '\0'));
            // After a silent frame has filled the block, each later frame adds its 160 samples on
            // top of the 3200.
            EXPECT_EQ(Samples(codec.DecodeBlock("\x02\x01"
                                                "0"
                                                "\x01"
                                                "\x05"))
                          .size(),
                      kVoiceBlockBytes / 2 + 160);
        }
        // The codec went out of scope above, so no state holds the library and unloading succeeds.
        EXPECT_TRUE(UnloadCodecLibrary()) << c.form;
        EXPECT_FALSE(CodecLibraryLoaded());
    }
}

TEST(SpeexBindingTest, NeverFromTheCurrentFolder) {
    // A tarnix.dat in the current folder, and a program folder given relatively or without one.
    const fs::path before = fs::current_path();
    // The current folder now holds a tarnix.dat that loading must ignore.
    fs::current_path(std::string(TARNIX_STUB_CODEC_DIR) + "/plain");
    // Given an empty, "." or other relative program folder, the loader keeps to libspeex.so.1
    // instead of the file reachable through the current folder.
    for (const std::string dir : {"", ".", "./", "plain", "../plain"}) {
        ASSERT_TRUE(LoadCodecLibrary(dir)) << dir;
        EXPECT_EQ(CodecLibraryFile(), "libspeex.so.1") << dir;
        EXPECT_TRUE(UnloadCodecLibrary());
    }
    fs::current_path(before);
}

TEST(SpeexBindingTest, WithoutTheLibraryNothingIsCalled) {
    // No library is loaded here, so setup fails, encoding gives nothing, and even the silence
    // marker decodes to an empty string.
    SpeexCodec codec;
    EXPECT_FALSE(codec.InitEncoder());
    EXPECT_FALSE(codec.InitDecoder());
    EXPECT_EQ(codec.EncodeBlock(Block({{0, 1000}, {1, 1000}})), "");
    EXPECT_EQ(codec.DecodeBlock(SilenceMarker()), "");
}

}  // namespace
}  // namespace tarnix
