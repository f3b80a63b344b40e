// SPDX-License-Identifier: MIT
// Message and room text from other users through every text conversion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "messages/MessageFormat.h"
#include "messages/TextConvert.h"
#include "rooms/RoomDirectory.h"
#include "rooms/RoomText.h"

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SmileySource source{"/opt/tarnix/", "web.host", {}};
    // The low bit of each leading input byte sets the matching entry of local, stopping at
    // whichever of the two runs out first.
    for (std::size_t i = 0; i < source.local.size() && i < size; ++i) source.local[i] = data[i] & 1;

    const std::string stripped = StripAngles(text);
    // Stripping can only remove bytes and linking can only add markup, so each size is checked in
    // one direction only.
    FUZZ_CHECK(stripped.size() <= text.size());
    FUZZ_CHECK(LinkHttp(text).size() >= text.size());
    FUZZ_CHECK(LinkImages(text).size() >= text.size());
    (void)SmileysToImages(text, source);
    (void)PrivateMessageHtml(text, OutgoingStyle{});
    if (const auto prepared = PrepareRoomText(text)) {
        // Text that prepares must render into HTML whose header check passes for the same name it
        // was rendered with.
        FUZZ_CHECK(HasRoomTextHeader(RoomTextHtml(*prepared, "#000000", "a", {}), "a"));
    }
    (void)HasRoomTextHeader(text, "a");
    if (const auto style = ParseChatColorFile(text)) {
        FUZZ_CHECK(ParseChatColorFile(ChatColorFileBytes(*style)) == style);
    }
    (void)IsValidRoomName(text);
    (void)ViewLine("a", text, "b", 1, 2, source);
    (void)ParseFileLink(text);
    (void)ParseCodePageFile(text);
    (void)IsOpenableLink(text);

    const std::string safe = SafeFileName(text);
    // Whatever the input, the safe name holds no path separator and no "..", is not ".", and has
    // no control byte or DEL.
    FUZZ_CHECK(safe.find('/') == std::string::npos && safe.find('\\') == std::string::npos);
    FUZZ_CHECK(safe.find("..") == std::string::npos && safe != ".");
    for (char c : safe) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    return 0;
}
