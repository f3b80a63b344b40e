// SPDX-License-Identifier: MIT
// ASCII case folding and hex digits for protocol and file text. Bytes outside A-Z and a-z
// never change case: the text is in the user's 8-bit code page, whose other letters the
// peers compare as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

constexpr char AsciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char AsciiUpper(char c) noexcept {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
std::string AsciiLower(std::string_view text);
std::string AsciiUpper(std::string_view text);

bool EqualsNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// Like std::string_view::find, with ASCII letters matched in either case.
std::size_t FindNoCase(std::string_view text, std::string_view keyword, std::size_t from = 0);
bool ContainsNoCase(std::string_view text, std::string_view keyword);
// Byte order of the upper-cased texts, so "_" sorts after the letters.
bool LessNoCase(std::string_view a, std::string_view b);

// 0 to 15 for a hex digit of either case, -1 for any other byte.
int HexDigitValue(char c) noexcept;
// 1 to 8 hex digits and nothing else; empty otherwise.
std::optional<std::uint32_t> ParseHex(std::string_view digits);
// Two hex digits per byte, high half first.
std::string HexUpper(std::string_view bytes);
std::string HexLower(std::string_view bytes);

}  // namespace tarnix
