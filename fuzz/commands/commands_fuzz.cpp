// SPDX-License-Identifier: MIT
// Arbitrary command text through every typed decoder. Decoding straight from the text must
// agree with splitting first and decoding the Command, and whatever decodes must encode
// back into text that decodes to the same fields.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../FuzzCheck.h"
#include "protocol/commands/Commands.h"

namespace {

using namespace tarnix;
using namespace tarnix::cmd;

template <class C>
void DecodeOne(std::string_view text, const Command* first) {
    C viaText;
    C viaCommand;
    const bool fromText = Decode(text, viaText);
    const bool fromCommand = first && Decode(*first, viaCommand);
    FUZZ_CHECK(fromText == fromCommand);
    if (!fromText) return;
    FUZZ_CHECK(FieldsEqual(viaText, viaCommand));

    // Split fields hold no mark byte, so they travel unchanged; a short form (a refusal)
    // leaves out the fields past its length.
    const std::string again = Encode(viaText);
    C back;
    FUZZ_CHECK(Decode(again, back));
    C expected = viaText;
    if constexpr (requires { expected.FieldsToSend(); }) {
        const auto fields = C::Fields();
        for (std::size_t i = static_cast<std::size_t>(expected.FieldsToSend()); i < fields.size();
             ++i)
            (expected.*fields[i]).clear();
    }
    FUZZ_CHECK(FieldsEqual(back, expected));
}

template <class... Cs>
void DecodeAll(TypeList<Cs...>, std::string_view text, const Command* first) {
    (DecodeOne<Cs>(text, first), ...);
}

template <class... Cs>
constexpr auto Names(TypeList<Cs...>) {
    return std::array<std::string_view, sizeof...(Cs)>{Cs::Name...};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Command first;
    std::size_t pos = 0;
    const bool found = SplitCommandAt(text, pos, first);
    FUZZ_CHECK(first.fieldCount >= 0 && first.fieldCount <= MaxCommandFields);
    DecodeAll(AllCommands{}, text, found ? &first : nullptr);

    // Text without a start byte becomes the fields of a command whose name the first
    // byte picks, so that every decoder gets to read fields.
    if (found || size == 0) return 0;
    static constexpr auto names = Names(AllCommands{});
    const std::string_view name = names[data[0] % names.size()];
    std::string named = std::string(1, CommandStart) + std::string(name) + FieldSeparator;
    named.append(text.substr(1));
    Command command;
    std::size_t at = 0;
    FUZZ_CHECK(SplitCommandAt(named, at, command) && command.name == name);
    DecodeAll(AllCommands{}, named, &command);
    return 0;
}
