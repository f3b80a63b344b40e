// SPDX-License-Identifier: MIT
// What the relay end-to-end tests share: payloads that say which they are, and tarnixd's
// resident memory.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace tarnix::testbot {

// Under AddressSanitizer freed memory waits in a quarantine, so tarnixd's resident size no
// longer says what it holds; memory bounds are measured in the plain build only.
constexpr bool ResidentSizeTellsMemory() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

// A payload that says which it is: a sequence number, then bytes made from it.
inline std::string Numbered(std::uint32_t n, std::size_t size) {
    std::string p(size, '\0');
    for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<char>((n * 131 + i * 7) & 0xFF);
    for (int b = 0; b < 4 && static_cast<std::size_t>(b) < size; ++b)
        p[static_cast<std::size_t>(b)] = static_cast<char>((n >> (8 * b)) & 0xFF);
    return p;
}
inline std::uint32_t NumberOf(std::string_view p) {
    std::uint32_t n = 0;
    for (int b = 0; b < 4; ++b)
        n |= static_cast<std::uint32_t>(static_cast<unsigned char>(p[static_cast<std::size_t>(b)]))
             << (8 * b);
    return n;
}

// The process's resident memory in bytes.
inline std::size_t ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
    return 0;
}

}  // namespace tarnix::testbot
