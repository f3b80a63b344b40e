// SPDX-License-Identifier: MIT
#include "storage/TableFile.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>

namespace tarnix {

namespace {

constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kDescriptorBytes = 2 + kNameBytes;
constexpr std::size_t kMaxWidth = std::numeric_limits<std::uint16_t>::max();
constexpr std::size_t kMaxFields = std::numeric_limits<std::uint8_t>::max();
// Records of zero width occupy no bytes, so the file cannot bound their count; their
// empty values are capped instead (a damaged file must not cost gigabytes).
constexpr std::int32_t kMaxBodilessValues = 65536;

std::string_view UpToZero(std::string_view bytes) {
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

std::uint32_t ReadLe(std::string_view bytes, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = 0; i < size; ++i) {
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return v;
}

void PutLe(std::string& out, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void LoadInto(MemTable& table, std::string_view bytes) {
    table.SetFields({});
    if (bytes.size() < 5) return;
    auto records = static_cast<std::int32_t>(ReadLe(bytes, 0, 4));
    std::size_t fieldCount = static_cast<unsigned char>(bytes[4]);

    std::vector<MemField> fields;
    std::size_t at = 5;
    for (std::size_t i = 0; i < fieldCount && at + kDescriptorBytes <= bytes.size(); ++i) {
        std::size_t width = ReadLe(bytes, at, 2);
        std::string name(UpToZero(bytes.substr(at + 2, kNameBytes)));
        fields.push_back(MemField{std::move(name), width});
        at += kDescriptorBytes;
    }
    if (fields.size() < fieldCount) {
        table.SetFields(std::move(fields));  // descriptors cut: there can be no records
        return;
    }
    std::size_t recordBytes = 0;
    for (const auto& f : fields) recordBytes += f.width;
    table.SetFields(std::move(fields));

    if (recordBytes == 0) {
        const auto perRecord = static_cast<std::int32_t>(std::max<std::size_t>(fieldCount, 1));
        records = std::min(records, kMaxBodilessValues / perRecord);
    }
    // Each appended record consumes at least one byte of the file, so memory stays
    // bounded by the input however large the announced count is.
    for (std::int32_t r = 0; r < records; ++r) {
        if (recordBytes > 0 && at >= bytes.size()) break;
        int row = table.Append();
        if (recordBytes == 0) continue;  // nothing to read: every value stays empty
        const auto& defs = table.Fields();
        for (std::size_t f = 0; f < defs.size(); ++f) {
            std::size_t width = defs[f].width;
            if (at + width > bytes.size()) {
                at = bytes.size();  // a value cut by the end of the file stays empty
                break;
            }
            table.SetAt(row, static_cast<int>(f), UpToZero(bytes.substr(at, width)));
            at += width;
        }
    }
    table.First();
}

}  // namespace

void LoadTableBytes(MemTable& table, std::string_view bytes) {
    // Indexes are added after the rows so each is built once.
    std::vector<std::string> indexed = table.IndexedFields();
    LoadInto(table, bytes);
    for (const auto& field : indexed) table.AddIndex(field);
}

bool LoadTableFile(MemTable& table, const std::filesystem::path& file) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) return false;
    LoadTableBytes(table, *bytes);
    return true;
}

bool MergeTableFile(MemTable& table, const std::filesystem::path& file) {
    MemTable loaded;
    if (!LoadTableFile(loaded, file)) return false;
    std::vector<MemField> fields = table.Fields();
    std::vector<int> from;  // the loaded field of each of the table's fields, -1 for none
    for (MemField& f : fields) {
        const int i = loaded.FieldIndex(f.name);
        from.push_back(i);
        if (i >= 0) f.width = std::max(f.width, loaded.Fields()[static_cast<std::size_t>(i)].width);
    }
    const std::vector<std::string> indexed = table.IndexedFields();
    table.SetFields(std::move(fields));
    for (int r = 0; r < static_cast<int>(loaded.RecordCount()); ++r) {
        const int row = table.Append();
        for (std::size_t f = 0; f < from.size(); ++f)
            if (from[f] >= 0) table.SetAt(row, static_cast<int>(f), loaded.GetAt(r, from[f]));
    }
    for (const auto& field : indexed) table.AddIndex(field);
    table.First();
    return true;
}

std::string TableFileBytes(const MemTable& table) {
    const auto& fields = table.Fields();
    std::size_t fieldCount = std::min(fields.size(), kMaxFields);
    std::size_t records =
        std::min<std::size_t>(table.RecordCount(), std::numeric_limits<std::int32_t>::max());
    std::string out;
    PutLe(out, static_cast<std::uint32_t>(records), 4);
    out.push_back(static_cast<char>(fieldCount));
    std::size_t recordBytes = 0;
    for (std::size_t f = 0; f < fieldCount; ++f) {
        std::size_t width = std::min(fields[f].width, kMaxWidth);
        recordBytes += width;
        PutLe(out, static_cast<std::uint32_t>(width), 2);
        std::string name = fields[f].name.substr(0, kNameBytes);
        name.resize(kNameBytes, '\0');
        out += name;
    }
    out.reserve(out.size() + records * recordBytes);
    for (std::size_t r = 0; r < records; ++r) {
        for (std::size_t f = 0; f < fieldCount; ++f) {
            std::size_t width = std::min(fields[f].width, kMaxWidth);
            // A text of exactly the width fills the slot with no terminating zero.
            std::string value = table.GetAt(static_cast<int>(r), static_cast<int>(f));
            value.resize(width, '\0');
            out += value;
        }
    }
    return out;
}

bool SaveTableFile(const MemTable& table, const std::filesystem::path& file, FileAccess access) {
    if (table.Empty()) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
        return !ec;
    }
    return WriteFileBytes(file, TableFileBytes(table), access);
}

}  // namespace tarnix
