// SPDX-License-Identifier: MIT
// Skin file reader against arbitrary bytes; a loaded theme must survive a save and
// reload unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "theme/Theme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnix::Theme theme;
    tarnix::LoadSkinBytes(theme, std::string_view(reinterpret_cast<const char*>(data), size));
    tarnix::Theme again;
    tarnix::LoadSkinBytes(again, tarnix::SkinFileBytes(theme));
    if (!(again == theme)) std::abort();
    return 0;
}
