// SPDX-License-Identifier: MIT
// Readable byte texts for the protocol tests: '^' is the command start 0x9A, '|' the field
// separator 0x9C, and {XX} any byte in hex. W("^GetGroups|alice|") is the 17-byte command.
#pragma once

#include <string>
#include <string_view>

namespace tarnix::test {

inline std::string W(std::string_view notation) {
    std::string out;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        const char c = notation[i];
        if (c == '^') {
            out.push_back('\x9A');
        } else if (c == '|') {
            out.push_back('\x9C');
        } else if (c == '{' && i + 3 < notation.size() && notation[i + 3] == '}') {
            out.push_back(
                static_cast<char>(std::stoi(std::string(notation.substr(i + 1, 2)), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace tarnix::test
