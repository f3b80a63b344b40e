// SPDX-License-Identifier: MIT
// What a new nickname may be, and when two nicknames look the same. Nicknames travel as
// single bytes (Latin-1); accounts made under older rules keep working as they are.
#pragma once

#include <string>
#include <string_view>

namespace tarnix::server {

// The rule for registering or renaming: 3 to 26 bytes; no control bytes (0x00-0x1F, 0x7F,
// 0x80-0x9F), no no-break space (0xA0), none of < > & " and none of the bytes the client
// strips (A9, AE); no blank at either end.
bool ValidNewNickname(std::string_view nickname);

// The nickname with case and accents folded away (Latin-1 letters to their base letters,
// so "ALÏCE" and "alice" fold alike): a new nickname may not fold like an existing one.
std::string FoldNickname(std::string_view nickname);

}  // namespace tarnix::server
