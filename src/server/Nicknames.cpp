// SPDX-License-Identifier: MIT
#include "server/Nicknames.h"

#include <array>

namespace tarnix::server {

namespace {

// Latin-1 0xC0..0xFF to base letters; empty keeps the byte (x and division signs).
constexpr std::array<const char*, 64> kLatin1Fold = {
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // C0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // D0
    "a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // E0
    "d", "n", "o", "o", "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",   // F0
};

}  // namespace

bool ValidNewNickname(std::string_view nick) {
    // Sizes are counted in bytes, one per Latin-1 character.
    if (nick.size() < 3 || nick.size() > 26) return false;
    if (nick.front() == ' ' || nick.back() == ' ') return false;
    for (char ch : nick) {
        const auto c = static_cast<unsigned char>(ch);
        // This refuses control bytes, 0x7F through no-break space 0xA0, and the two bytes the
        // client strips.
        if (c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xA9 || c == 0xAE) return false;
        if (c == '<' || c == '>' || c == '&' || c == '"') return false;
    }
    return true;
}

std::string FoldNickname(std::string_view nick) {
    std::string out;
    out.reserve(nick.size());
    for (char ch : nick) {
        const auto c = static_cast<unsigned char>(ch);
        // ASCII capitals become lowercase. A byte from 0xC0 up with a non-empty table entry is
        // replaced by that entry, which may be two letters, so the result can be longer than the
        // input. Every other byte is kept, so "Bob" folds to "bob".
        if (c >= 'A' && c <= 'Z')
            out += static_cast<char>(c + 32);
        else if (c >= 0xC0 && *kLatin1Fold[c - 0xC0])
            out += kLatin1Fold[c - 0xC0];
        else
            out += ch;
    }
    return out;
}

}  // namespace tarnix::server
