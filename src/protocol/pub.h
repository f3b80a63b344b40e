// SPDX-License-Identifier: MIT
// Command text: the named commands with positional fields that client and server
// exchange inside envelopes. Pure and total: nothing here throws or reads past input.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tarnix {

inline constexpr char CommandStart = '\x9A';
inline constexpr char FieldSeparator = '\x9C';
inline constexpr int MaxCommandFields = 51;

using CommandFields = std::array<std::string, MaxCommandFields>;

// One command taken out of a command text. Field(n) is 1-based; a field the
// command did not carry (or n outside 1..51) reads as the empty string.
struct Command {
    std::string name;
    CommandFields fields;

    const std::string& Field(int n) const;
    int IntField(int n) const;  // SafeStrToInt of Field(n)
    void Clear();
};

// Takes the first command out of buffer. True when the buffer held a start byte;
// the buffer then keeps only what follows the command. False when there was none;
// the buffer is then used up. Fields beyond the 51st are dropped.
bool SplitCommand(std::string& buffer, std::string& name, CommandFields& fields);
bool SplitCommand(std::string& buffer, Command& command);

// Same walk without shrinking the buffer: reads the command that starts at or after
// pos and advances pos past it. Lets a receiver split a large text in one pass.
bool SplitCommandAt(std::string_view text, std::size_t& pos, Command& command);

// Builds command text: 0x9A name 0x9C, then every field followed by 0x9C.
std::string BuildCommand(std::string_view name, std::initializer_list<std::string_view> fields);
// Appends one more command to text, for several commands in one transmission.
void AppendCommand(std::string& text, std::string_view name,
                   std::initializer_list<std::string_view> fields);

std::string EscapeBinaryField(std::string_view data);
std::string UnescapeBinaryField(std::string_view text);
std::string StripMarkBytes(std::string_view text);
std::int32_t SafeStrToInt(std::string_view text);

}  // namespace tarnix
