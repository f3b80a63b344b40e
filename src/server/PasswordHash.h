// SPDX-License-Identifier: MIT
// Salted password hashes (PBKDF2-HMAC-SHA256). The stored record carries its own
// iteration count, so changing the setting never locks out existing accounts.
#pragma once

#include <string>
#include <string_view>

namespace tarnix::server {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"; empty on a library failure.
std::string HashPassword(std::string_view password, int iterations);
// Constant-time comparison against a stored record; false for a malformed record.
bool VerifyPassword(std::string_view password, std::string_view record);

}  // namespace tarnix::server
