// SPDX-License-Identifier: MIT
// Table file reader against arbitrary bytes; whatever loads must save and reload
// to the same image.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "storage/TableFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnix::MemTable table;
    tarnix::LoadTableBytes(table, std::string_view(reinterpret_cast<const char*>(data), size));
    std::string image = tarnix::TableFileBytes(table);
    tarnix::MemTable again;
    tarnix::LoadTableBytes(again, image);
    if (tarnix::TableFileBytes(again) != image) std::abort();
    return 0;
}
