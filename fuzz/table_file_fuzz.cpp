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
    // Widths up to 65535 let a few input bytes announce megabytes of output; the
    // round trip is checked where the image stays small enough to keep the fuzzer fast.
    std::size_t recordBytes = 0;
    for (const auto& field : table.Fields()) recordBytes += field.width;
    if (table.RecordCount() * recordBytes > (1u << 16)) return 0;
    std::string image = tarnix::TableFileBytes(table);
    tarnix::MemTable again;
    tarnix::LoadTableBytes(again, image);
    if (tarnix::TableFileBytes(again) != image) std::abort();
    return 0;
}
