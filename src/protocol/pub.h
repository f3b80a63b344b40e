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
    // How many fields the command carried: one per separator after the name, plus one
    // when bytes follow the last separator (a command cut short of its final separator).
    // At most 51.
    int fieldCount = 0;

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

// Reads one command of a text in place, with the cuts SplitCommandAt makes: bytes ahead
// of the start byte are skipped, the command ends at the next start byte or at the end of
// the text, the name runs to the first separator, every separator opens a field. Typed
// decoders use it to fill their members without a Command in between.
class CommandReader {
public:
    // Finds the command that starts at or after pos; false when the text holds none.
    bool Open(std::string_view text, std::size_t pos);
    std::string_view Name() const { return name_; }
    // Where the command ends: the next start byte or the end of the text.
    std::size_t End() const { return text_.size(); }

    // The next field the command carried; false once there is none. An empty stretch
    // after the last separator is not a field.
    bool NextField(std::string_view& field) {
        if (sep_ >= text_.size()) return false;
        const std::size_t begin = sep_ + 1;
        std::size_t next = text_.find(FieldSeparator, begin);
        if (next == std::string_view::npos) {
            next = text_.size();
            if (begin == next) {
                sep_ = next;
                return false;
            }
        }
        field = text_.substr(begin, next - begin);
        sep_ = next;
        return true;
    }

private:
    std::string_view text_;  // from the start of the text to the end of the command
    std::string_view name_;
    std::size_t sep_ = 0;  // the separator ahead of the next field, or text_.size()
};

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
