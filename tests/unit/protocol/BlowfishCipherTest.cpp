// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "protocol/cipher/BlowfishCipher.h"

namespace tarnix {
namespace {

// Reads 16 hex characters two at a time into 8 bytes, e.g. "0123..." gives 0x01, 0x23, and so on.
std::array<std::uint8_t, 8> Hex8(const char* hex) {
    std::array<std::uint8_t, 8> out{};
    for (std::size_t i = 0; i < 8; ++i) {
        out[i] = static_cast<std::uint8_t>(std::stoi(std::string(hex + 2 * i, 2), nullptr, 16));
    }
    return out;
}

// Builds a string from byte values, so a pad count such as 200 can be placed in a block.
std::string Bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

TBlowfishCipher CipherFor(const std::array<std::uint8_t, 8>& key) {
    return TBlowfishCipher(key.data(), key.size());
}

// The published vectors load each half most significant byte first; our block keeps
// the halves little-endian, so the adapter reverses each half around the call.
void ReverseHalves(std::uint8_t* b) {
    // Turns bytes 0-3 and bytes 4-7 each end for end, e.g. 01 23 45 67 becomes 67 45 23 01.
    // Applying it twice restores the block.
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    std::swap(b[4], b[7]);
    std::swap(b[5], b[6]);
}

struct Vector {
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST(BlowfishCipher, MatchesPublishedVectorsThroughBigEndianAdapter) {
    // Each row is a key, a plaintext and the expected ciphertext, as 16 hex digits each.
    const Vector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    };
    for (const Vector& v : vectors) {
        SCOPED_TRACE(v.key);
        const TBlowfishCipher cipher = CipherFor(Hex8(v.key));
        auto block = Hex8(v.plain);
        // Reversing before and after the in-place call lets the block be compared in the row's
        // byte order. Decrypting the same way must return the plaintext.
        ReverseHalves(block.data());
        cipher.EncryptBlock(block.data());
        ReverseHalves(block.data());
        EXPECT_EQ(block, Hex8(v.cipher));

        ReverseHalves(block.data());
        cipher.DecryptBlock(block.data());
        ReverseHalves(block.data());
        EXPECT_EQ(block, Hex8(v.plain));
    }
}

TEST(BlowfishCipher, WireBlockHasLittleEndianHalves) {
    // Key 01 23 45 67 89 AB CD EF, plain halves 0x11111111 each: the published
    // result 61F9C380 2281B096 appears on our wire with each half byte-reversed.
    const TBlowfishCipher cipher = CipherFor(Hex8("0123456789ABCDEF"));
    auto block = Hex8("1111111111111111");
    cipher.EncryptBlock(block.data());
    EXPECT_EQ(block, Hex8("80C3F96196B08122"));

    // The 64-bit form reads the same 8 bytes as one little-endian value.
    EXPECT_EQ(cipher.EncryptBlock64(0x1111111111111111ULL), 0x2281B09661F9C380ULL);
    EXPECT_EQ(cipher.DecryptBlock64(0x2281B09661F9C380ULL), 0x1111111111111111ULL);
}

// The constructor throws invalid_argument for keys under 8 bytes, while Create returns an empty
// optional instead. Exactly 8 characters are accepted.
TEST(BlowfishCipher, ShortKeyIsRefused) {
    const std::uint8_t key[7] = {1, 2, 3, 4, 5, 6, 7};
    try {
        TBlowfishCipher cipher(key, sizeof key);
        FAIL() << "a 7-byte key was accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Key must be at least 8 bytes long.");
    }
    EXPECT_FALSE(TBlowfishCipher::Create("1234567").has_value());
    EXPECT_TRUE(TBlowfishCipher::Create("12345678").has_value());
}

// a and b encrypt alike, so bytes past the 56th have no effect. c differs from a only in the 56th
// byte and encrypts differently, so that byte still counts.
TEST(BlowfishCipher, KeysBeyond56BytesUseTheirFirst56) {
    const std::string key56(56, 'k');
    const auto a = TBlowfishCipher::Create(key56);
    const auto b = TBlowfishCipher::Create(key56 + "tail that must not matter");
    const auto c = TBlowfishCipher::Create(key56.substr(0, 55) + "x");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->EncryptString("same text"), b->EncryptString("same text"));
    EXPECT_NE(a->EncryptString("same text"), c->EncryptString("same text"));
}

// The copy keeps its own schedule through both rekeys. A refused Rekey returns false and leaves
// the key as it was. An accepted one changes the output.
TEST(BlowfishCipher, RekeyAndCopyKeepIndependentSchedules) {
    auto cipher = TBlowfishCipher::Create("first key");
    ASSERT_TRUE(cipher);
    const TBlowfishCipher copy = *cipher;
    const std::string sealed = copy.EncryptString("hello");
    EXPECT_FALSE(cipher->Rekey("short"));
    EXPECT_EQ(cipher->DecryptString(sealed), "hello");  // a refused rekey changes nothing
    ASSERT_TRUE(cipher->Rekey("second key"));
    EXPECT_NE(cipher->EncryptString("hello"), sealed);
    EXPECT_EQ(copy.DecryptString(sealed), "hello");
}

TEST(EncryptString, PadsWithPadCountAndRoundTrips) {
    const auto cipher = TBlowfishCipher::Create("01234567");
    ASSERT_TRUE(cipher);
    // 0 bytes: one block of eights; 8 bytes: two blocks; 13 bytes: two blocks, the
    // second ending in three bytes of value 3.
    const struct {
        std::size_t length;
        std::size_t cipherSize;
    } cases[] = {{0, 8}, {8, 16}, {13, 16}, {1, 8}, {7, 8}};
    // The pad count is 8 - length % 8, always from 1 to 8. For 13 bytes, 8 - 5 = 3 pad bytes of
    // value 3 make 16 bytes. For 8 bytes, a whole block of eights is added.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text = std::string("Hello, world!").substr(0, c.length);
        const std::string sealed = cipher->EncryptString(text);
        ASSERT_EQ(sealed.size(), c.cipherSize);
        EXPECT_EQ(cipher->CiphertextSize(c.length), c.cipherSize);
        EXPECT_EQ(cipher->DecryptString(sealed), text);

        std::string last = sealed.substr(sealed.size() - 8);
        // Decrypting only the last block, in place, gives back the text's tail plus the pad. This
        // shows that each block decrypts on its own.
        cipher->DecryptBlock(reinterpret_cast<std::uint8_t*>(last.data()));
        const std::size_t pad = 8 - c.length % 8;
        EXPECT_EQ(last.substr(8 - pad), std::string(pad, static_cast<char>(pad)));
        EXPECT_EQ(last.substr(0, 8 - pad), text.substr(c.length - c.length % 8));
    }
}

TEST(DecryptString, DamagedInputGivesEmptyText) {
    const auto cipher = TBlowfishCipher::Create("01234567");
    ASSERT_TRUE(cipher);
    // Empty input, a length that is not a multiple of 8, and a cut ciphertext all give empty text.
    EXPECT_EQ(cipher->DecryptString(""), "");
    EXPECT_EQ(cipher->DecryptString(std::string(15, 'x')), "");
    EXPECT_EQ(cipher->DecryptString(cipher->EncryptString("sixteen bytes!!!").substr(0, 15)), "");

    // Last blocks whose pad count is 0 and 9..255 come from a foreign key or damage.
    for (int pad : {0, 9, 200, 255}) {
        SCOPED_TRACE(pad);
        std::string block = Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', pad});
        cipher->EncryptBlock(reinterpret_cast<std::uint8_t*>(block.data()));
        // The leading 8 bytes make the length valid, so only the last block's pad count can cause
        // the refusal.
        EXPECT_EQ(cipher->DecryptString(std::string(8, 'z') + block), "");
    }
}

}  // namespace
}  // namespace tarnix
