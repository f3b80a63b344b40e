// SPDX-License-Identifier: MIT
#include "protocol/pub.h"

#include <cstring>

namespace tarnix {

namespace {

// The four-byte stand-ins that keep 0x9A and 0x9C out of binary fields.
constexpr char StartEscape[4] = {'\xA9', '\xAE', '\xB1', '\xB5'};
constexpr char SeparatorEscape[4] = {'\xA7', '\xA4', '\xB0', '\xAC'};

constexpr char MarkAE = '\xAE';
constexpr char MarkA9 = '\xA9';
constexpr int MaxMarkDeletions = 1000;

const std::string& EmptyString() {
    static const std::string empty;
    return empty;
}

std::size_t FieldsSize(std::initializer_list<std::string_view> fields) {
    std::size_t size = 0;
    for (std::string_view f : fields) size += f.size() + 1;
    return size;
}

}  // namespace

const std::string& Command::Field(int n) const {
    if (n < 1 || n > MaxCommandFields) return EmptyString();
    return fields[static_cast<std::size_t>(n - 1)];
}

int Command::IntField(int n) const { return SafeStrToInt(Field(n)); }

void Command::Clear() {
    name.clear();
    for (std::string& f : fields) f.clear();
    fieldCount = 0;
}

bool CommandReader::Open(std::string_view text, std::size_t pos) {
    // Anything ahead of the first start byte, separators included, is dropped: a stray
    // separator there must not shift the fields of the command that follows.
    const std::size_t start = pos < text.size() ? text.find(CommandStart, pos) : text.npos;
    if (start == std::string_view::npos) {
        text_ = {};
        name_ = {};
        sep_ = 0;
        return false;
    }
    std::size_t end = text.find(CommandStart, start + 1);
    if (end == std::string_view::npos) end = text.size();
    text_ = text.substr(0, end);
    // Name up to the first separator; then each separator opens the next field, so the
    // bytes after the last separator (if any) form one more field.
    std::size_t sep = text_.find(FieldSeparator, start + 1);
    if (sep == std::string_view::npos) sep = end;
    name_ = text_.substr(start + 1, sep - start - 1);
    sep_ = sep;
    return true;
}

bool SplitCommandAt(std::string_view text, std::size_t& pos, Command& command) {
    command.Clear();
    CommandReader reader;
    if (!reader.Open(text, pos)) {
        pos = text.size();
        return false;
    }
    command.name.assign(reader.Name());
    std::string_view field;
    while (command.fieldCount < MaxCommandFields && reader.NextField(field))
        command.fields[static_cast<std::size_t>(command.fieldCount++)].assign(field);
    pos = reader.End();
    return true;
}

bool SplitCommand(std::string& buffer, Command& command) {
    std::size_t pos = 0;
    const bool found = SplitCommandAt(buffer, pos, command);
    if (pos >= buffer.size()) {
        buffer.clear();
    } else {
        buffer.erase(0, pos);
    }
    return found;
}

bool SplitCommand(std::string& buffer, std::string& name, CommandFields& fields) {
    Command command;
    const bool found = SplitCommand(buffer, command);
    name = std::move(command.name);
    fields = std::move(command.fields);
    return found;
}

void AppendCommand(std::string& text, std::string_view name,
                   std::initializer_list<std::string_view> fields) {
    text.reserve(text.size() + 2 + name.size() + FieldsSize(fields));
    text.push_back(CommandStart);
    text.append(name);
    text.push_back(FieldSeparator);
    for (std::string_view f : fields) {
        text.append(f);
        text.push_back(FieldSeparator);
    }
}

std::string BuildCommand(std::string_view name, std::initializer_list<std::string_view> fields) {
    std::string text;
    AppendCommand(text, name, fields);
    return text;
}

std::string EscapeBinaryField(std::string_view data) {
    // One pass does what the two replacement passes do: the stand-in for 0x9A holds
    // no 0x9C, so the second pass only ever sees the original separators.
    std::string out;
    out.reserve(data.size() + data.size() / 16 + 8);
    for (char c : data) {
        if (c == CommandStart) {
            out.append(StartEscape, 4);
        } else if (c == FieldSeparator) {
            out.append(SeparatorEscape, 4);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string UnescapeBinaryField(std::string_view text) {
    // The two sequences share no byte and neither can overlap itself, so one
    // left-to-right pass finds the same occurrences as two passes in a row.
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const char c = text[i];
        if (i + 4 <= n && (c == StartEscape[0] || c == SeparatorEscape[0])) {
            if (std::memcmp(text.data() + i, StartEscape, 4) == 0) {
                out.push_back(CommandStart);
                i += 4;
                continue;
            }
            if (std::memcmp(text.data() + i, SeparatorEscape, 4) == 0) {
                out.push_back(FieldSeparator);
                i += 4;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
    return out;
}

std::string StripMarkBytes(std::string_view text) {
    // The two deletion passes touch different byte values, so their caps can be counted
    // side by side in one pass.
    std::string out;
    out.reserve(text.size());
    int deletedAE = 0;
    int deletedA9 = 0;
    for (char c : text) {
        if (c == MarkAE && deletedAE < MaxMarkDeletions) {
            ++deletedAE;
        } else if (c == MarkA9 && deletedA9 < MaxMarkDeletions) {
            ++deletedA9;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::int32_t SafeStrToInt(std::string_view text) {
    if (text.empty() || text.size() > 9) return 0;
    std::int32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace tarnix
