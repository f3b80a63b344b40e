// SPDX-License-Identifier: MIT
// Command text from a peer: splitting, the binary-field codec and the small readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "protocol/pub.h"

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // The one-pass walk and the shrinking-buffer form must agree command by command.
    std::string buffer(text);
    std::size_t pos = 0;
    Command viaPos;
    Command viaBuffer;
    for (;;) {
        const std::size_t before = pos;
        const bool a = SplitCommandAt(text, pos, viaPos);
        const bool b = SplitCommand(buffer, viaBuffer);
        FUZZ_CHECK(a == b);
        FUZZ_CHECK(viaPos.name == viaBuffer.name && viaPos.fields == viaBuffer.fields);
        FUZZ_CHECK(text.substr(pos) == buffer);
        if (!a) break;
        FUZZ_CHECK(pos > before);
        FUZZ_CHECK(viaPos.name.find(CommandStart) == std::string::npos);
        FUZZ_CHECK(viaPos.Field(0).empty() && viaPos.Field(MaxCommandFields + 1).empty());
        (void)viaPos.IntField(static_cast<int>(size % 60));
    }
    FUZZ_CHECK(buffer.empty() && pos == text.size());

    // Escaped data never holds a mark byte and always comes back whole.
    const std::string escaped = EscapeBinaryField(text);
    FUZZ_CHECK(escaped.find_first_of("\x9A\x9C") == std::string::npos);
    const std::string roundTrip = UnescapeBinaryField(escaped);
    const std::string unescaped = UnescapeBinaryField(text);
    FUZZ_CHECK(unescaped.size() <= text.size());
    // Only data that already held a stand-in sequence may change on the trip.
    if (text.find("\xA9\xAE\xB1\xB5") == std::string_view::npos &&
        text.find("\xA7\xA4\xB0\xAC") == std::string_view::npos) {
        FUZZ_CHECK(roundTrip == text);
    }

    const std::string stripped = StripMarkBytes(text);
    FUZZ_CHECK(stripped.size() <= text.size());
    if (size <= 1000) FUZZ_CHECK(stripped.find_first_of("\xAE\xA9") == std::string::npos);

    const std::int32_t n = SafeStrToInt(text);
    FUZZ_CHECK(n >= 0 && n <= 999999999);
    FUZZ_CHECK(n == 0 || size <= 9);

    // Built commands split back into what went in.
    if (escaped.size() < 4096) {
        std::string built = BuildCommand(escaped, {escaped, "", escaped});
        Command again;
        FUZZ_CHECK(SplitCommand(built, again));
        FUZZ_CHECK(again.name == escaped && again.Field(1) == escaped && again.Field(2).empty() &&
                   again.Field(3) == escaped && again.Field(4).empty());
        FUZZ_CHECK(built.empty());
    }
    return 0;
}
