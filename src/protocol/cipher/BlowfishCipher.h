// SPDX-License-Identifier: MIT
// The block-cipher family: TBlockCipher -> T64BitBlockCipher -> TBlowfishCipher.
// Blowfish blocks are taken as two little-endian 32-bit halves (left half first).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

class TBlockCipher {
public:
    virtual ~TBlockCipher() = default;
    // Plaintext size rounded down to whole blocks, plus one block.
    virtual std::size_t CiphertextSize(std::size_t plainSize) const = 0;
    virtual void EncryptBlock(std::uint8_t* block) const = 0;
    virtual void DecryptBlock(std::uint8_t* block) const = 0;
    virtual std::size_t MinKeyLength() const = 0;
    virtual std::size_t MaxKeyLength() const = 0;
};

class T64BitBlockCipher : public TBlockCipher {
public:
    static constexpr std::size_t BlockSize = 8;
    std::size_t CiphertextSize(std::size_t plainSize) const override;
    // The block as a value whose little-endian bytes are the 8 block bytes, so the left
    // half is the low 32 bits.
    std::uint64_t EncryptBlock64(std::uint64_t block) const;
    std::uint64_t DecryptBlock64(std::uint64_t block) const;
    // ECB with the pad-count padding (1..8 bytes of value p).
    std::string EncryptString(std::string_view text) const;
    // Empty on empty input, on a length that is not a multiple of 8, and on a pad
    // count outside 1..8 (a damaged or foreign ciphertext).
    std::string DecryptString(std::string_view data) const;
    // The same two operations appending to out, so a caller can build a whole frame in
    // one buffer. DecryptStringTo appends nothing where DecryptString gives empty.
    void EncryptStringTo(std::string_view text, std::string& out) const;
    void DecryptStringTo(std::string_view data, std::string& out) const;
    using TBlockCipher::DecryptBlock;
    using TBlockCipher::EncryptBlock;

protected:
    // Called before a string's blocks are enciphered or deciphered.
    virtual void BeforeBlocks() const {}
};

class TBlowfishCipher final : public T64BitBlockCipher {
public:
    // Throws std::invalid_argument "Key must be at least 8 bytes long." for a short key
    // (keys longer than 56 bytes use their first 56).
    TBlowfishCipher(const std::uint8_t* key, std::size_t keyLength);
    // The non-throwing form for outside input.
    static std::optional<TBlowfishCipher> Create(std::string_view key);
    // Schedules a new key in place (no allocation). False for a short key, which leaves
    // the cipher as it was.
    bool Rekey(std::string_view key);

    TBlowfishCipher(const TBlowfishCipher&);
    TBlowfishCipher& operator=(const TBlowfishCipher&);
    TBlowfishCipher(TBlowfishCipher&&) noexcept;
    TBlowfishCipher& operator=(TBlowfishCipher&&) noexcept;
    ~TBlowfishCipher() override;

    void EncryptBlock(std::uint8_t* block) const override;
    void DecryptBlock(std::uint8_t* block) const override;
    std::size_t MinKeyLength() const override { return 8; }
    std::size_t MaxKeyLength() const override { return 56; }

protected:
    // A server holds thousands of schedules (4 KB each) and reads each one seldom: the
    // whole schedule is asked for at once instead of one cache miss after another.
    void BeforeBlocks() const override;

private:
    struct Schedule;
    std::unique_ptr<Schedule> schedule_;
};

}  // namespace tarnix
