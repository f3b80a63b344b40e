// SPDX-License-Identifier: MIT
#include "protocol/Envelope.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

#include "protocol/pub.h"

namespace tarnix {

namespace {

constexpr std::size_t HeaderDigits = 2;
constexpr std::size_t KeyDigits = 16;
constexpr std::size_t LengthDigits = 8;
constexpr std::size_t ScrambledSize = KeyDigits + LengthDigits;     // 24
constexpr std::size_t EnvelopeHead = HeaderDigits + ScrambledSize;  // 26
constexpr std::size_t FrameDigits = FrameHeaderSize - 1;            // 7
constexpr std::uint64_t KeyLimit = 10'000'000'000'000'000ULL;       // 10^16

// The short form: three marker bytes and a few payload bytes, never enciphered.
constexpr char ShortMark[3] = {'\xAA', '\xB4', '\xBE'};
constexpr std::size_t ShortMinSize = 4;
constexpr std::size_t ShortMaxSize = 19;

std::mt19937_64& Rng() {
    thread_local std::mt19937_64 rng = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device(),
                           device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    return rng;
}

// Writes value as exactly width decimal digits, zero-padded (value must fit).
void WriteDigits(char* out, std::size_t width, std::uint64_t value) {
    for (std::size_t i = width; i > 0; --i) {
        out[i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// All digits or nothing: false for a text that is not a decimal number.
bool ParseDigits(const char* text, std::size_t width, std::uint64_t& value) {
    value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

// The Blowfish key is the key number's 8 bytes, least significant first.
std::array<char, 8> KeyBytes(std::uint64_t keyNumber) {
    std::array<char, 8> bytes{};
    for (std::size_t i = 0; i < 8; ++i) bytes[i] = static_cast<char>(keyNumber >> (8 * i));
    return bytes;
}

// Settings may carry nonsense; k has to stay a positive two-digit number.
void OffsetRange(const EnvelopeConstants& c, int& lo, int& hi) {
    lo = std::clamp(c.offsetMin, 1, 99);
    hi = std::clamp(c.offsetMax, lo, 99);
}

// The per-thread cipher used for one-off keys; rescheduled in place for every message.
TBlowfishCipher& ScratchCipher() {
    static constexpr std::uint8_t zeros[8] = {};
    thread_local TBlowfishCipher cipher(zeros, sizeof zeros);
    return cipher;
}

std::uint64_t RandomKeyNumber() {
    // An all-zero key text is refused by every receiver, so it is never drawn.
    std::uniform_int_distribution<std::uint64_t> dist(1, KeyLimit - 1);
    return dist(Rng());
}

std::string Wrap(std::string_view text, const char* keyText, const TBlowfishCipher& cipher,
                 const EnvelopeConstants& constants) {
    const std::size_t cipherSize = cipher.CiphertextSize(text.size());
    const std::size_t envelopeSize = EnvelopeHead + cipherSize;
    // Nothing larger fits the seven frame digits; the caller gets nothing to send
    // rather than a frame no receiver can cut.
    if (envelopeSize > MaxEnvelopeSize) return {};

    int lo = 0;
    int hi = 0;
    OffsetRange(constants, lo, hi);
    const int k = std::uniform_int_distribution<int>(lo, hi)(Rng());

    std::string frame;
    frame.reserve(FrameHeaderSize + envelopeSize);
    frame.resize(FrameHeaderSize + EnvelopeHead);
    char* p = frame.data();
    p[0] = FrameMarker;
    WriteDigits(p + 1, FrameDigits, envelopeSize);
    p += FrameHeaderSize;

    p[0] = static_cast<char>('0' + k / 10 + constants.headerAddend);
    p[1] = static_cast<char>('0' + k % 10 + constants.headerAddend);
    p += HeaderDigits;

    char plain[ScrambledSize];
    std::memcpy(plain, keyText, KeyDigits);
    WriteDigits(plain + KeyDigits, LengthDigits, cipherSize);
    for (std::size_t i = 0; i < ScrambledSize; ++i) {
        const int v = static_cast<unsigned char>(plain[i]) + k + static_cast<int>(i) +
                      constants.scrambleAddend;
        p[i] = static_cast<char>(static_cast<unsigned char>(v & 0xFF));
    }

    cipher.EncryptStringTo(text, frame);
    return frame;
}

}  // namespace

EnvelopeConstants DefaultEnvelopeConstants() {
    // Shared with every peer; docs/PROTOCOL.md lists the same values.
    return EnvelopeConstants{
        .headerAddend = 61, .scrambleAddend = 37, .offsetMin = 10, .offsetMax = 89};
}

namespace {
// Draws a key number and writes its 16 digits into text.
std::uint64_t DrawKey(std::string& text) {
    const std::uint64_t number = RandomKeyNumber();
    text.resize(KeyDigits);
    WriteDigits(text.data(), KeyDigits, number);
    return number;
}
}  // namespace

EnvelopeKey EnvelopeKey::Random() {
    std::string text;
    const auto bytes = KeyBytes(DrawKey(text));
    return EnvelopeKey{
        std::move(text),
        TBlowfishCipher(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())};
}

void EnvelopeKey::Renew() {
    const auto bytes = KeyBytes(DrawKey(keyText));
    cipher.Rekey(std::string_view(bytes.data(), bytes.size()));
}

EnvelopeKey EnvelopeKey::FromText(std::string_view keyText16) {
    std::uint64_t number = 0;
    if (keyText16.size() != KeyDigits || !ParseDigits(keyText16.data(), KeyDigits, number) ||
        number == 0) {
        return Random();
    }
    const auto bytes = KeyBytes(number);
    return EnvelopeKey{
        std::string(keyText16),
        TBlowfishCipher(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())};
}

std::string WrapEnvelope(std::string_view text, const EnvelopeConstants& constants) {
    const std::uint64_t number = RandomKeyNumber();
    char keyText[KeyDigits];
    WriteDigits(keyText, KeyDigits, number);
    const auto bytes = KeyBytes(number);
    TBlowfishCipher& cipher = ScratchCipher();
    cipher.Rekey(std::string_view(bytes.data(), bytes.size()));
    return Wrap(text, keyText, cipher, constants);
}

std::string WrapEnvelope(std::string_view text, const EnvelopeKey& key,
                         const EnvelopeConstants& constants) {
    if (key.keyText.size() != KeyDigits) return {};
    return Wrap(text, key.keyText.data(), key.cipher, constants);
}

const TBlowfishCipher& UnwrapKeyCache::CipherFor(std::uint64_t keyNumber) {
    if (cipher_ && keyNumber == lastKey_) return *cipher_;
    const auto bytes = KeyBytes(keyNumber);
    const std::string_view key(bytes.data(), bytes.size());
    const bool repeated = keyNumber == lastKey_;
    lastKey_ = keyNumber;
    if (!cipher_ && !repeated) {
        ScratchCipher().Rekey(key);
        return ScratchCipher();
    }
    // The peer repeats keys: it gets a schedule of its own from now on.
    if (cipher_) {
        cipher_->Rekey(key);
    } else {
        cipher_ = std::make_unique<TBlowfishCipher>(
            reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    return *cipher_;
}

std::string UnwrapEnvelope(std::string_view body, const EnvelopeConstants& constants,
                           UnwrapKeyCache* keys) {
    std::string result;
    if (body.size() >= ShortMinSize && body.size() <= ShortMaxSize &&
        std::memcmp(body.data(), ShortMark, sizeof ShortMark) == 0) {
        result.reserve(body.size() + 1);
        result.push_back('\xAE');
        result.push_back('p');
        result.push_back('\xA9');
        result.append(body.substr(sizeof ShortMark));
        result.push_back('\xA9');
        return result;
    }

    // Envelopes of one frame under one key are read with one schedule even without a cache.
    UnwrapKeyCache frameKeys;
    UnwrapKeyCache& cache = keys ? *keys : frameKeys;
    while (body.size() > EnvelopeHead) {
        char header[HeaderDigits];
        for (std::size_t i = 0; i < HeaderDigits; ++i) {
            header[i] = static_cast<char>(
                (static_cast<unsigned char>(body[i]) - constants.headerAddend) & 0xFF);
        }
        const int k = SafeStrToInt(std::string_view(header, HeaderDigits));
        if (k == 0) break;

        char plain[ScrambledSize];
        for (std::size_t i = 0; i < ScrambledSize; ++i) {
            const int v = static_cast<unsigned char>(body[HeaderDigits + i]) - k -
                          static_cast<int>(i) - constants.scrambleAddend;
            plain[i] = static_cast<char>(v & 0xFF);
        }
        // A key text that is not a decimal number ends decoding here, like any other
        // damage: the text decoded so far is kept.
        std::uint64_t keyNumber = 0;
        if (!ParseDigits(plain, KeyDigits, keyNumber) || keyNumber == 0) break;
        const std::int32_t c = SafeStrToInt(std::string_view(plain + KeyDigits, LengthDigits));
        if (c <= 0) break;
        const std::size_t cipherSize = static_cast<std::size_t>(c);

        const std::string_view rest = body.substr(EnvelopeHead);
        // A cut ciphertext reads as empty, never as the garbage of its whole blocks.
        if (rest.size() >= cipherSize) {
            const TBlowfishCipher& cipher = cache.CipherFor(keyNumber);
            if (result.capacity() == 0) result.reserve(cipherSize);
            cipher.DecryptStringTo(rest.substr(0, cipherSize), result);
        }
        body = rest.substr(std::min(cipherSize, rest.size()));
    }
    return result;
}

std::string DecodeFrameBody(std::string_view body, const EnvelopeConstants& constants,
                            UnwrapKeyCache* keys) {
    if (body.size() <= 3) return std::string(body);
    return UnwrapEnvelope(body, constants, keys);
}

}  // namespace tarnix
