// SPDX-License-Identifier: MIT
// Typed commands: each command is a struct that names its fields once (Commands.h); these
// templates turn such a struct into command text and back. Encoding writes the exact bytes
// BuildCommand writes; decoding applies the cuts of SplitCommandAt. Nothing here throws on
// any input: a command of another name or with too few fields is a false return.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "protocol/pub.h"

namespace tarnix::cmd {

template <class... Cs>
struct TypeList {};

// What a command struct provides:
//   static constexpr std::string_view Name;   the command name on the wire
//   static constexpr int MinFields;           fewer fields than this: decoding fails
//   static constexpr auto Fields();           std::array of pointers to its std::string
//                                             members, in wire order
// and, when a refusal is shorter than the full form, int FieldsToSend() const.

namespace detail {

template <class C>
constexpr std::size_t FieldTotal() {
    return C::Fields().size();
}

template <class C>
std::size_t FieldsToSend(const C& c) {
    if constexpr (requires { c.FieldsToSend(); }) {
        const int n = c.FieldsToSend();
        return n < 0 ? 0 : std::min(static_cast<std::size_t>(n), FieldTotal<C>());
    } else {
        return FieldTotal<C>();
    }
}

}  // namespace detail

// Appends one command to text, for several commands in one transmission:
// 0x9A Name 0x9C, then every field followed by 0x9C.
template <class C>
void Append(std::string& text, const C& c) {
    static_assert(detail::FieldTotal<C>() <= MaxCommandFields);
    static constexpr auto fields = C::Fields();
    const std::size_t n = detail::FieldsToSend(c);
    std::size_t size = 2 + C::Name.size();
    for (std::size_t i = 0; i < n; ++i) size += (c.*fields[i]).size() + 1;
    text.reserve(text.size() + size);
    text.push_back(CommandStart);
    text.append(C::Name);
    text.push_back(FieldSeparator);
    for (std::size_t i = 0; i < n; ++i) {
        text.append(c.*fields[i]);
        text.push_back(FieldSeparator);
    }
}

template <class C>
std::string Encode(const C& c) {
    std::string text;
    Append(text, c);
    return text;
}

// Fills out from a command split off a text. False when the name is another or the
// command carried fewer than MinFields fields; fields it did not carry come out empty.
template <class C>
bool Decode(const Command& command, C& out) {
    static_assert(C::MinFields >= 0 && C::MinFields <= static_cast<int>(detail::FieldTotal<C>()));
    if (command.fieldCount < C::MinFields || command.name != C::Name) return false;
    static constexpr auto fields = C::Fields();
    for (std::size_t i = 0; i < fields.size(); ++i) out.*fields[i] = command.fields[i];
    return true;
}

// The same for the first command of a text (bytes ahead of its start byte are skipped,
// it ends at the next start byte), split straight into the members. False also when the
// text holds no command; out may then hold some fields.
template <class C>
bool Decode(std::string_view commandText, C& out) {
    static_assert(C::MinFields >= 0 && C::MinFields <= static_cast<int>(detail::FieldTotal<C>()));
    CommandReader reader;
    if (!reader.Open(commandText, 0) || reader.Name() != C::Name) return false;
    static constexpr auto fields = C::Fields();
    int carried = 0;
    std::string_view field;
    for (auto member : fields) {
        if (reader.NextField(field)) {
            (out.*member).assign(field);
            ++carried;
        } else {
            (out.*member).clear();
        }
    }
    return carried >= C::MinFields;
}

// True when every field of a equals the same field of b.
template <class C>
bool FieldsEqual(const C& a, const C& b) {
    for (auto member : C::Fields())
        if (a.*member != b.*member) return false;
    return true;
}

}  // namespace tarnix::cmd
