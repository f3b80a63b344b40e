// SPDX-License-Identifier: MIT
// Table files: a memory table on disk (saved accounts, countries, sound actions).
// Little-endian: record count (int32), field count (uint8), per field a uint16 width
// and an 8-byte zero-padded name, then every record as fixed-width zero-padded values.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "storage/FileHelpers.h"
#include "storage/MemTable.h"

namespace tarnix {

// Replaces the table's fields and rows with what the bytes hold. Total: bytes cut
// anywhere give the records that could be read (a record cut short keeps the values
// it holds in full, the rest empty); a huge or negative record count never
// allocates more than the bytes can fill. Indexes the table had stay on the fields
// of the same name.
void LoadTableBytes(MemTable& table, std::string_view bytes);

// Does nothing and returns false when the file is missing or cannot be read.
bool LoadTableFile(MemTable& table, const std::filesystem::path& file);

// Loads the file's records into the table's own fields, matched by name (fields the table
// does not have are left out). Each field becomes as wide as the wider of the table's and
// the file's: a file written when a field was narrower still loads, and a later save keeps
// every value. Does nothing and returns false when the file is missing or cannot be read.
bool MergeTableFile(MemTable& table, const std::filesystem::path& file);

// The file image of a table (also of an empty one).
std::string TableFileBytes(const MemTable& table);

// Writes the table; a table without records deletes the file instead. OwnerOnly
// makes the file readable by its owner alone (files that hold saved passwords).
// False when the file could not be written or deleted.
bool SaveTableFile(const MemTable& table, const std::filesystem::path& file,
                   FileAccess access = FileAccess::Shared);

}  // namespace tarnix
