// SPDX-License-Identifier: MIT
// OpenSSL 3 marks the low-level Blowfish calls deprecated; they are exactly the block
// function and key schedule we need, so the warning is silenced for this file only.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "protocol/cipher/BlowfishCipher.h"

#include <openssl/blowfish.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tarnix {

namespace {

// Assembles the value byte by byte, so the result is the same on any host: bytes 01 02 03 04 give
// 0x04030201.
std::uint32_t LoadLE32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreLE32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Low word first: the value's low 32 bits become bytes 0..3, the left half of the block.
void StoreLE64(std::uint8_t* p, std::uint64_t v) {
    StoreLE32(p, static_cast<std::uint32_t>(v));
    StoreLE32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

std::uint64_t LoadLE64(const std::uint8_t* p) {
    return static_cast<std::uint64_t>(LoadLE32(p)) |
           (static_cast<std::uint64_t>(LoadLE32(p + 4)) << 32);
}

// Key length bounds in bytes; a longer key is cut to MaxKey by the min() before BF_set_key.
constexpr std::size_t MinKey = 8;
constexpr std::size_t MaxKey = 56;

}  // namespace

// Wrapping BF_KEY here keeps OpenSSL's type out of the header, which only forward-declares
// Schedule.
struct TBlowfishCipher::Schedule {
    BF_KEY key;
};

// --- T64BitBlockCipher ---------------------------------------------------------------

std::size_t T64BitBlockCipher::CiphertextSize(std::size_t plainSize) const {
    // Padding always adds at least one byte, so an exact multiple still gains a whole block: 5
    // bytes give 8, 8 give 16, 0 give 8.
    return (plainSize / BlockSize + 1) * BlockSize;
}

// Round-trips through bytes so the value's layout matches the little-endian contract on any host.
std::uint64_t T64BitBlockCipher::EncryptBlock64(std::uint64_t block) const {
    std::uint8_t bytes[BlockSize];
    StoreLE64(bytes, block);
    EncryptBlock(bytes);
    return LoadLE64(bytes);
}

std::uint64_t T64BitBlockCipher::DecryptBlock64(std::uint64_t block) const {
    std::uint8_t bytes[BlockSize];
    StoreLE64(bytes, block);
    DecryptBlock(bytes);
    return LoadLE64(bytes);
}

void T64BitBlockCipher::EncryptStringTo(std::string_view text, std::string& out) const {
    const std::size_t n = text.size();
    const std::size_t full = n / BlockSize;
    const std::size_t rest = n % BlockSize;
    // Lets a subclass prepare before the block loop; TBlowfishCipher prefetches its schedule here.
    BeforeBlocks();
    const std::size_t base = out.size();
    // out is grown once to its final size, and the full blocks are copied into it and then
    // enciphered in place.
    out.resize(base + CiphertextSize(n));
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + base);
    // Skipped for empty text, whose data pointer may be null.
    if (n > 0) std::memcpy(dst, text.data(), full * BlockSize);
    for (std::size_t b = 0; b < full; ++b) EncryptBlock(dst + b * BlockSize);
    // Last block: pad count p = 8 - rest in every byte, then the remaining text in front.
    std::uint8_t* last = dst + full * BlockSize;
    // rest 3 gives five bytes of 0x05 after three text bytes; rest 0 gives a whole block of 0x08,
    // which is why the extra block always exists.
    std::memset(last, static_cast<int>(BlockSize - rest), BlockSize);
    if (rest > 0) std::memcpy(last, text.data() + full * BlockSize, rest);
    EncryptBlock(last);
}

std::string T64BitBlockCipher::EncryptString(std::string_view text) const {
    std::string out;
    EncryptStringTo(text, out);
    return out;
}

void T64BitBlockCipher::DecryptStringTo(std::string_view data, std::string& out) const {
    const std::size_t n = data.size();
    // Rejected input returns before out is touched, so out keeps its former contents.
    if (n == 0 || n % BlockSize != 0) return;
    BeforeBlocks();
    std::uint8_t last[BlockSize];
    // The last block is deciphered first, on a copy, because its pad count decides how far out
    // grows.
    std::memcpy(last, data.data() + n - BlockSize, BlockSize);
    DecryptBlock(last);
    const std::size_t pad = last[BlockSize - 1];
    // Only a damaged or foreign ciphertext has a pad count outside 1..8; its text is
    // unknowable, so it reads as empty.
    if (pad < 1 || pad > BlockSize) return;
    const std::size_t base = out.size();
    // Example: n 16 and pad 5 append 11 bytes, 8 from the first block and 3 from the last.
    out.resize(base + n - pad);
    auto* dst = reinterpret_cast<std::uint8_t*>(out.data() + base);
    const std::size_t front = n - BlockSize;
    std::memcpy(dst, data.data(), front);
    // The front blocks, copied in, are deciphered in place; for n 8 front is 0 and the loop does
    // nothing.
    for (std::size_t b = 0; b < front / BlockSize; ++b) DecryptBlock(dst + b * BlockSize);
    // Only the text bytes of the last block are copied; its pad bytes are dropped.
    std::memcpy(dst + front, last, BlockSize - pad);
}

std::string T64BitBlockCipher::DecryptString(std::string_view data) const {
    std::string out;
    DecryptStringTo(data, out);
    return out;
}

// --- TBlowfishCipher -----------------------------------------------------------------

TBlowfishCipher::TBlowfishCipher(const std::uint8_t* key, std::size_t keyLength)
    : schedule_(std::make_unique<Schedule>()) {
    if (key == nullptr || keyLength < MinKey) {
        throw std::invalid_argument("Key must be at least 8 bytes long.");
    }
    // Keys longer than MaxKey contribute only their first 56 bytes.
    BF_set_key(&schedule_->key, static_cast<int>(std::min(keyLength, MaxKey)), key);
}

std::optional<TBlowfishCipher> TBlowfishCipher::Create(std::string_view key) {
    if (key.size() < MinKey) return std::nullopt;
    return TBlowfishCipher(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
}

bool TBlowfishCipher::Rekey(std::string_view key) {
    if (key.size() < MinKey) return false;
    // A moved-from cipher has no schedule; one is allocated again so Rekey makes it usable.
    if (!schedule_) schedule_ = std::make_unique<Schedule>();
    BF_set_key(&schedule_->key, static_cast<int>(std::min(key.size(), MaxKey)),
               reinterpret_cast<const unsigned char*>(key.data()));
    return true;
}

// Deep copy of the schedule; copying a moved-from cipher gives another cipher without one.
TBlowfishCipher::TBlowfishCipher(const TBlowfishCipher& other)
    : schedule_(other.schedule_ ? std::make_unique<Schedule>(*other.schedule_) : nullptr) {}

TBlowfishCipher& TBlowfishCipher::operator=(const TBlowfishCipher& other) {
    if (this != &other) {
        schedule_ = other.schedule_ ? std::make_unique<Schedule>(*other.schedule_) : nullptr;
    }
    return *this;
}

TBlowfishCipher::TBlowfishCipher(TBlowfishCipher&&) noexcept = default;
TBlowfishCipher& TBlowfishCipher::operator=(TBlowfishCipher&&) noexcept = default;

TBlowfishCipher::~TBlowfishCipher() {
    // The schedule is derived from the key; don't leave it in freed memory.
    if (schedule_) OPENSSL_cleanse(schedule_.get(), sizeof(Schedule));
}

void TBlowfishCipher::BeforeBlocks() const {
    if (!schedule_) return;
    const auto* bytes = reinterpret_cast<const char*>(&schedule_->key);
    // Touches one byte per 64-byte step of BF_KEY; a prefetch is only a hint and changes no
    // result.
    for (std::size_t at = 0; at < sizeof(BF_KEY); at += 64) __builtin_prefetch(bytes + at);
    __builtin_prefetch(bytes + sizeof(BF_KEY) - 1);  // the last line, when not aligned
}

// Our wire takes each 4-byte half little-endian; OpenSSL works on native words, so the
// halves are loaded and stored explicitly.
void TBlowfishCipher::EncryptBlock(std::uint8_t* block) const {
    if (!schedule_) return;  // moved-from
    BF_LONG data[2] = {LoadLE32(block), LoadLE32(block + 4)};
    BF_encrypt(data, &schedule_->key);
    StoreLE32(block, data[0]);
    StoreLE32(block + 4, data[1]);
}

// Mirror of EncryptBlock; a moved-from cipher also leaves the block unchanged here.
void TBlowfishCipher::DecryptBlock(std::uint8_t* block) const {
    if (!schedule_) return;
    BF_LONG data[2] = {LoadLE32(block), LoadLE32(block + 4)};
    BF_decrypt(data, &schedule_->key);
    StoreLE32(block, data[0]);
    StoreLE32(block + 4, data[1]);
}

}  // namespace tarnix
