// SPDX-License-Identifier: MIT
#include "server/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

#include "protocol/Ascii.h"

namespace tarnix::server {

namespace {

// The scheme is the record's first field, and VerifyPassword refuses any other.
constexpr std::string_view kScheme = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::string ToHex(const unsigned char* p, std::size_t n) {
    return HexLower(std::string_view(reinterpret_cast<const char*>(p), n));
}

bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
    // An odd length or a non-hex digit fails. An empty field succeeds with an empty vector.
    if (hex.size() % 2) return false;
    out.clear();
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigitValue(hex[i]), lo = HexDigitValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return true;
}

bool Derive(std::string_view password, const unsigned char* salt, int saltLen, int iterations,
            unsigned char* out, int outLen) {
    // Success only when OpenSSL returns 1; any other result is reported as a failure.
    return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt, saltLen,
                             iterations, EVP_sha256(), outLen, out) == 1;
}

}  // namespace

std::string HashPassword(std::string_view password, int iterations) {
    // A count below one is raised to one.
    if (iterations < 1) iterations = 1;
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    // If the random source fails, the result is empty and no record is made.
    if (RAND_bytes(salt, kSaltBytes) != 1) return {};
    if (!Derive(password, salt, kSaltBytes, iterations, hash, kHashBytes)) return {};
    // The 16-byte salt gives 32 hex digits and the 32-byte hash gives 64.
    return std::string(kScheme) + "$" + std::to_string(iterations) + "$" + ToHex(salt, kSaltBytes) +
           "$" + ToHex(hash, kHashBytes);
}

bool VerifyPassword(std::string_view password, std::string_view record) {
    std::string_view parts[4];
    std::size_t start = 0;
    // The first three fields end at a '$'. The fourth takes the rest, so an extra '$' ends up in
    // the hash field and fails its hex check.
    for (int i = 0; i < 4; ++i) {
        const std::size_t end = i < 3 ? record.find('$', start) : record.size();
        if (end == std::string_view::npos) return false;
        parts[i] = record.substr(start, end - start);
        start = end + 1;
    }
    if (parts[0] != kScheme) return false;
    int iterations = 0;
    auto [p, ec] = std::from_chars(parts[1].data(), parts[1].data() + parts[1].size(), iterations);
    // The whole field must be digits, so "100x" or "-5" is refused.
    if (ec != std::errc() || p != parts[1].data() + parts[1].size() || iterations < 1) return false;
    std::vector<unsigned char> salt, expected;
    // The stored hash must be 1 to 64 bytes to fit actual. The salt may be any length, including
    // empty.
    if (!FromHex(parts[2], salt) || !FromHex(parts[3], expected) || expected.empty() ||
        expected.size() > 64)
        return false;
    unsigned char actual[64];
    // The derived length follows the stored one, so records with another hash length still verify.
    if (!Derive(password, salt.data(), static_cast<int>(salt.size()), iterations, actual,
                static_cast<int>(expected.size())))
        return false;
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return CRYPTO_memcmp(actual, expected.data(), expected.size()) == 0;
}

}  // namespace tarnix::server
