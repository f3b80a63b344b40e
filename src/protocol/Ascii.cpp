// SPDX-License-Identifier: MIT
#include "protocol/Ascii.h"

#include <algorithm>

namespace tarnix {

namespace {

// The byte goes through unsigned char so bytes above 127 still index 0 to 15: 0xB1 takes
// digits[11] then digits[1], giving "B1" or "b1".
std::string Hex(std::string_view bytes, const char (&digits)[17]) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

}  // namespace

std::string AsciiLower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiLower(c);
    return out;
}

std::string AsciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

// With equal lengths, a case-blind prefix match covers the whole of both texts.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) return false;
    }
    return true;
}

std::size_t FindNoCase(std::string_view text, std::string_view keyword, std::size_t from) {
    // Checking sizes first keeps text.size() - keyword.size() from wrapping; a from past the last
    // start is refused, e.g. a 5-byte text and 2-byte keyword have starts 0 to 3, so from 4 gives
    // npos.
    if (keyword.size() > text.size() || from > text.size() - keyword.size())
        return std::string_view::npos;
    // Keywords are a few bytes long, so the plain scan stays linear in the text.
    const std::size_t last = text.size() - keyword.size();
    for (std::size_t i = from; i <= last; ++i) {
        if (StartsWithNoCase(text.substr(i, keyword.size()), keyword)) return i;
    }
    return std::string_view::npos;
}

bool ContainsNoCase(std::string_view text, std::string_view keyword) {
    return FindNoCase(text, keyword) != std::string_view::npos;
}

bool LessNoCase(std::string_view a, std::string_view b) {
    // Upper-casing puts '_' (0x5F) after 'Z' (0x5A), where lower-casing would put it before 'a';
    // the unsigned compare sorts code-page bytes above 127 after all ASCII.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(AsciiUpper(x)) <
               static_cast<unsigned char>(AsciiUpper(y));
    });
}

int HexDigitValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    // Folding first lets 'A' to 'F' share the lowercase range test.
    c = AsciiLower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::uint32_t> ParseHex(std::string_view digits) {
    // Eight digits fill 32 bits exactly, so the shifts below cannot overflow; "1F" gives (1 << 4)
    // | 15 = 31.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0) return std::nullopt;
        value = value << 4 | static_cast<std::uint32_t>(d);
    }
    return value;
}

std::string HexUpper(std::string_view bytes) { return Hex(bytes, "0123456789ABCDEF"); }
std::string HexLower(std::string_view bytes) { return Hex(bytes, "0123456789abcdef"); }

}  // namespace tarnix
