// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/Envelope.h"
#include "protocol/KeyPool.h"
#include "protocol/pub.h"
#include "unit/protocol/WireText.h"

namespace tarnix {
namespace {

using test::W;

// Checks the envelope layer of the protocol. WrapEnvelope turns a text into a frame made of an
// 8-byte header and an envelope body, and UnwrapEnvelope or DecodeFrameBody read that body back.
// An envelope holds two shifted digits of an offset k, then a 16-digit key text and an 8-digit
// length scrambled with k and their position, then the Blowfish ciphertext sealed under that key.
// MakeEnvelope and KeyTextOf build and read this layout by hand, so the tests can compare exact
// bytes, forge damaged envelopes and see which key a KeyPool used. A body must be read with the
// same EnvelopeConstants it was wrapped with.
const EnvelopeConstants Defaults = DefaultEnvelopeConstants();

// Drops the frame header, leaving the envelope body that UnwrapEnvelope and DecodeFrameBody take.
std::string Body(const std::string& frame) { return frame.substr(FrameHeaderSize); }

// Turns a decimal key text into the 8 cipher key bytes, lowest byte first: "258" gives 02 01 and
// then six zeros. std::stoull throws on text with no leading digits.
TBlowfishCipher CipherForKeyText(const std::string& keyText) {
    std::uint64_t number = std::stoull(keyText);
    std::uint8_t bytes[8];
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(number & 0xFF);
        number >>= 8;
    }
    return TBlowfishCipher(bytes, 8);
}

// Lays out one envelope by hand, so damaged ones can be made field by field.
std::string MakeEnvelope(int k, const std::string& keyText, const std::string& lengthText,
                         const std::string& ciphertext,
                         const EnvelopeConstants& c = DefaultEnvelopeConstants()) {
    std::string out;
    // k is always written as two digits, so k = 7 becomes "07", and each digit is then shifted up
    // by headerAddend.
    const std::string kText = (k < 10 ? "0" : "") + std::to_string(k);
    for (char d : kText) out.push_back(static_cast<char>(d + c.headerAddend));
    const std::string plain = keyText + lengthText;
    // Each byte of the 24-byte key and length text is raised by k, its index and scrambleAddend,
    // wrapping at 256. With k = 42 and a scrambleAddend of 37, a '0' (48) at index 3 becomes 130.
    for (std::size_t i = 0; i < plain.size(); ++i) {
        out.push_back(static_cast<char>(
            (static_cast<unsigned char>(plain[i]) + k + static_cast<int>(i) + c.scrambleAddend) &
            0xFF));
    }
    return out + ciphertext;
}

// The ciphertext an envelope should carry for text sealed under this key text.
std::string Sealed(const std::string& keyText, const std::string& text) {
    return CipherForKeyText(keyText).EncryptString(text);
}

TEST(WrapEnvelope, FrameLayoutMatchesTheDocumentedBytes) {
    const std::string text = BuildCommand("GetGroups", {"alice"});
    const EnvelopeKey key = EnvelopeKey::FromText("0000000000000258");
    // Every wrap draws a fresh k, so the layout is checked over 50 rounds rather than once.
    for (int round = 0; round < 50; ++round) {
        const std::string frame = WrapEnvelope(text, key);
        // 8 header bytes, then 26 fixed envelope bytes (2 for k, 16 key digits and 8 length
        // digits), then a 24-byte ciphertext. The header states 50, which is 26 + 24.
        ASSERT_EQ(frame.size(), 8u + 26u + 24u);
        EXPECT_EQ(frame.substr(0, 8), W("{B1}0000050"));

        const std::string envelope = Body(frame);
        // Reads k back by taking the header shift off both digits, then rebuilds the whole
        // envelope with that k to compare it byte for byte.
        const int k = (envelope[0] - Defaults.headerAddend - '0') * 10 +
                      (envelope[1] - Defaults.headerAddend - '0');
        EXPECT_GE(k, Defaults.offsetMin);
        EXPECT_LE(k, Defaults.offsetMax);
        // Key 258 is the key bytes 02 01 00 00 00 00 00 00.
        const std::uint8_t keyBytes[8] = {2, 1, 0, 0, 0, 0, 0, 0};
        const TBlowfishCipher cipher(keyBytes, 8);
        EXPECT_EQ(envelope,
                  MakeEnvelope(k, "0000000000000258", "00000024", cipher.EncryptString(text)));
    }
}

TEST(WrapEnvelope, RoundTripsAnyText) {
    std::string allBytes;
    for (int i = 0; i < 256; ++i) allBytes.push_back(static_cast<char>(i));
    // Constants other than the defaults; unwrapping with the same set must give the text back.
    const EnvelopeConstants custom{
        .headerAddend = 3, .scrambleAddend = 250, .offsetMin = 1, .offsetMax = 99};
    // The texts are empty, one byte, 13 bytes (not a whole number of 8-byte blocks), every byte
    // value, and a text longer than five length digits can state.
    for (const std::string& text : {std::string(), std::string("p"), std::string(13, 'x'), allBytes,
                                    std::string(70000, 'y')}) {
        SCOPED_TRACE(text.size());
        // Three paths are checked: the default key and constants, custom constants, and a key
        // chosen up front with EnvelopeKey::Random.
        EXPECT_EQ(DecodeFrameBody(Body(WrapEnvelope(text))), text);
        EXPECT_EQ(UnwrapEnvelope(Body(WrapEnvelope(text, custom)), custom), text);
        const EnvelopeKey pooled = EnvelopeKey::Random();
        EXPECT_EQ(UnwrapEnvelope(Body(WrapEnvelope(text, pooled))), text);
    }
}

TEST(WrapEnvelope, SameTextTwiceGivesDifferentFrames) {
    const std::string text = BuildCommand("p", {"alice"});
    const std::string a = WrapEnvelope(text);
    const std::string b = WrapEnvelope(text);
    EXPECT_NE(a, b);
    // Bytes 8 to 33 hold the scrambled k, key and length, so they differ only if a new k or key
    // was drawn.
    EXPECT_NE(a.substr(8, 26), b.substr(8, 26));  // fresh k and key, not only ciphertext
    EXPECT_EQ(UnwrapEnvelope(Body(a)), UnwrapEnvelope(Body(b)));
}

TEST(WrapEnvelope, OffsetCoversTheWholeRangeOnly) {
    const EnvelopeConstants narrow{
        .headerAddend = 61, .scrambleAddend = 37, .offsetMin = 7, .offsetMax = 9};
    // Indexed by k; the 200 wraps must hit 7, 8 and 9 and nothing outside them.
    bool seen[100] = {};
    for (int i = 0; i < 200; ++i) {
        const std::string envelope = Body(WrapEnvelope("", narrow));
        // 61 is the headerAddend of narrow, taken off each digit to read k.
        const int k = (envelope[0] - 61 - '0') * 10 + (envelope[1] - 61 - '0');
        ASSERT_TRUE(k >= 7 && k <= 9) << k;
        seen[k] = true;
    }
    EXPECT_TRUE(seen[7] && seen[8] && seen[9]);

    // Nonsense settings are pulled back into 1..99 instead of producing k = 0.
    const EnvelopeConstants broken{
        .headerAddend = 61, .scrambleAddend = 37, .offsetMin = -5, .offsetMax = 0};
    EXPECT_EQ(UnwrapEnvelope(Body(WrapEnvelope("abc", broken)), broken), "abc");
}

TEST(WrapEnvelope, TextTooLargeForTheFrameGivesNothing) {
    // 9999967 text bytes make a 9999968-byte ciphertext: the largest envelope that fits.
    const std::string fits(9999967, 'a');
    const std::string frame = WrapEnvelope(fits);
    // 9999994 = 26 + 9999968, the envelope size written in the seven header digits.
    EXPECT_EQ(frame.substr(0, 8), W("{B1}9999994"));
    EXPECT_EQ(frame.size(), 8u + 9999994u);
    // One more byte adds a whole cipher block, giving 9999976 bytes. The envelope would then be 26
    // + 9999976 = 10000002 bytes, more than seven header digits can state, so the result is an
    // empty string.
    EXPECT_EQ(WrapEnvelope(fits + "a"), "");
}

TEST(EnvelopeKey, KeyTextIsSixteenDigitsAndBadTextFallsBackToRandom) {
    const EnvelopeKey random = EnvelopeKey::Random();
    // A random key text is exactly 16 decimal digits, and its cipher must match the one
    // CipherForKeyText builds from that text.
    ASSERT_EQ(random.keyText.size(), 16u);
    EXPECT_EQ(random.keyText.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(random.cipher.EncryptString("x"), Sealed(random.keyText, "x"));

    // Too short, a non-digit, all zeros and 17 digits: each text is refused and a random key takes
    // its place, yet the wrap still reads back.
    for (const char* bad : {"123", "000000000000000a", "0000000000000000", "12345678901234567"}) {
        const EnvelopeKey key = EnvelopeKey::FromText(bad);
        EXPECT_NE(key.keyText, bad);
        EXPECT_EQ(UnwrapEnvelope(Body(WrapEnvelope("hi", key))), "hi");
    }
}

// The key text an envelope carries, read back from its scramble.
std::string KeyTextOf(const std::string& frame) {
    // Undoes the scramble of MakeEnvelope for the 16 bytes after k. The & 0xFF brings each
    // difference back into 0..255, which the wrap around 256 requires.
    const std::string body = Body(frame);
    const auto digit = [](char c) {
        return (static_cast<unsigned char>(c) - Defaults.headerAddend - '0') & 0xFF;
    };
    const int k = digit(body[0]) * 10 + digit(body[1]);
    std::string key;
    for (int i = 0; i < 16; ++i)
        key.push_back(static_cast<char>(
            (static_cast<unsigned char>(body[2 + i]) - k - i - Defaults.scrambleAddend) & 0xFF));
    return key;
}

TEST(KeyPool, OneKeyIsKeptForRefreshEveryWrapsThenRenewed) {
    // With KeyPool(1, 3) the checks pin this order: wraps 0 and 1 share a key, wraps 2 to 4 share
    // a second, and wrap 5 brings a third. Every frame must still unwrap.
    KeyPool pool(1, 3);
    std::vector<std::string> keys;
    for (int i = 0; i < 7; ++i) {
        const std::string frame = pool.Wrap("hello", Defaults);
        EXPECT_EQ(UnwrapEnvelope(Body(frame)), "hello");
        keys.push_back(KeyTextOf(frame));
    }
    EXPECT_EQ(keys[0], keys[1]);
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_EQ(keys[2], keys[4]);
    EXPECT_NE(keys[4], keys[5]);
}

TEST(UnwrapKeyCache, AConnectionsFramesReadRightWhateverItsKeysDo) {
    // Repeated, changed, returning and fresh keys, also two keys in one frame: a stale
    // schedule would show as garbage.
    const EnvelopeKey a = EnvelopeKey::Random();
    const EnvelopeKey b = EnvelopeKey::Random();
    UnwrapKeyCache cache;
    int n = 0;
    // A null entry wraps with a fresh random key. The list repeats a key, switches, returns to a
    // and meets an unseen key, each decoded through the same cache.
    for (const EnvelopeKey* key : {&a, &a, &a, &b, &a, &b, &b, (const EnvelopeKey*)nullptr, &b}) {
        const std::string text = "line " + std::to_string(++n);
        const std::string frame = key ? WrapEnvelope(text, *key) : WrapEnvelope(text);
        EXPECT_EQ(DecodeFrameBody(Body(frame), Defaults, &cache), text) << n;
    }
    // One body holding three envelopes under keys a, b and b. It is decoded twice, so the second
    // pass starts from the cache the first pass left.
    const std::string two =
        Body(WrapEnvelope("x", a)) + Body(WrapEnvelope("y", b)) + Body(WrapEnvelope("z", b));
    EXPECT_EQ(UnwrapEnvelope(two, Defaults, &cache), "xyz");
    EXPECT_EQ(UnwrapEnvelope(two, Defaults, &cache), "xyz");
}

TEST(UnwrapEnvelope, TwoEnvelopesBackToBackJoinTheirTexts) {
    const std::string first = BuildCommand("p", {"alice"});
    const std::string second = BuildCommand("SysMsg", {"Hello"});
    EXPECT_EQ(UnwrapEnvelope(Body(WrapEnvelope(first)) + Body(WrapEnvelope(second))),
              first + second);
}

TEST(UnwrapEnvelope, StopRulesKeepWhatWasDecodedBefore) {
    const std::string key = "1234567890123456";
    // The length 8 is the ciphertext size of "ok", so good decodes to "ok".
    const std::string good = MakeEnvelope(42, key, "00000008", Sealed(key, "ok"));
    const std::string xx = Sealed(key, "xx");
    // Each of these ends decoding where it stands, whatever follows.
    const struct {
        const char* what;
        std::string damaged;
    } stops[] = {
        {"k of zero", MakeEnvelope(0, key, "00000008", xx)},
        {"header not digits", std::string("\x01\x02") + good.substr(2)},
        {"key text not a number", MakeEnvelope(42, "12345678901234x6", "00000008", xx)},
        {"key text with a sign", MakeEnvelope(42, "-234567890123456", "00000008", xx)},
        {"key of zero", MakeEnvelope(42, "0000000000000000", "00000008", xx)},
        {"length of zero", MakeEnvelope(42, key, "00000000", xx)},
        {"length not a number", MakeEnvelope(42, key, "0000000x", xx)},
    };
    for (const auto& c : stops) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnwrapEnvelope(c.damaged), "");
        // Alone, the damaged envelope gives nothing. Between two good ones only the first is read,
        // because decoding stops at the damage and never reaches the second.
        EXPECT_EQ(UnwrapEnvelope(good + c.damaged + good), "ok");
    }

    // Cut envelopes at the end of a body.
    const std::string sealed24 = Sealed(key, "sixteen-ish text");
    const struct {
        const char* what;
        std::string damaged;
    } cut[] = {
        {"ciphertext shorter than its length", MakeEnvelope(42, key, "00000032", sealed24)},
        {"exactly 26 bytes", MakeEnvelope(42, key, "00000008", "")},
        {"fewer than 26 bytes", good.substr(0, 20)},
        {"one byte", "\x01"},
    };
    for (const auto& c : cut) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnwrapEnvelope(c.damaged), "");
        // A cut envelope at the end adds nothing to what came before it.
        EXPECT_EQ(UnwrapEnvelope(good + c.damaged), "ok");
    }
}

TEST(UnwrapEnvelope, LengthNotWholeBlocksDecodesEmptyAndGoesOn) {
    // The damaged envelope is skipped by its stated length, so the one after it is read.
    const std::string key = "1234567890123456";
    const std::string good = MakeEnvelope(42, key, "00000008", Sealed(key, "ok"));
    // States 15 bytes, which is not a multiple of the 8-byte block, and carries 15 bytes. It
    // decodes to nothing, and reading goes on after those 15 bytes.
    const std::string odd = MakeEnvelope(42, key, "00000015", std::string(15, 'z'));
    EXPECT_EQ(UnwrapEnvelope(good + odd + good), "okok");
}

TEST(UnwrapEnvelope, ShortForm) {
    // The three leading bytes plus seven more make a 10-byte body, inside the short-form range.
    const std::string body = W("{AA}{B4}{BE}1234567");  // 10 bytes
    const std::string text = UnwrapEnvelope(body);
    EXPECT_EQ(text, W("{AE}p{A9}1234567{A9}"));
    std::string buffer = text;
    Command command;
    // The short-form text must not split off as a complete command.
    EXPECT_FALSE(SplitCommand(buffer, command));

    // Only 4..19 bytes take the short form.
    EXPECT_EQ(UnwrapEnvelope(W("{AA}{B4}{BE}x")), W("{AE}p{A9}x{A9}"));
    // 3 bytes is below the short-form range and 20 bytes is above it, so both give an empty text.
    EXPECT_EQ(UnwrapEnvelope(W("{AA}{B4}{BE}")), "");
    EXPECT_EQ(UnwrapEnvelope(W("{AA}{B4}{BE}") + std::string(17, 'x')), "");
}

TEST(DecodeFrameBody, ShortBodiesAreTextAsTheyStand) {
    // A 3-byte body comes back unchanged, while a 4-byte one is unwrapped as an envelope and here
    // gives an empty text.
    EXPECT_EQ(DecodeFrameBody(""), "");
    EXPECT_EQ(DecodeFrameBody(W("^p|")), W("^p|"));
    EXPECT_EQ(DecodeFrameBody(W("^px|")), "");  // longer bodies are unwrapped
}

}  // namespace
}  // namespace tarnix
