// SPDX-License-Identifier: MIT
// Small file and text helpers shared by the data-folder readers and many windows.
// Every path is the program directory joined with a relative path spelled with
// "Data/" and "/". Nothing here throws; failures are return values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/MemTable.h"

namespace tarnix {

enum class FileAccess { Shared, OwnerOnly };

// Whole file as bytes; nullopt when it is missing or cannot be read.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);
// Creates or replaces the file through a temporary beside it, so a failed write
// never leaves a cut file behind.
bool WriteFileBytes(const std::filesystem::path& file, std::string_view bytes,
                    FileAccess access = FileAccess::Shared);

// Lines of an 8-bit text: CR LF or LF ends a line; a final line end adds no empty
// line, text after the last line end is the last line.
std::vector<std::string> SplitTextLines(std::string_view text);
// Every line followed by CR LF.
std::string JoinTextLines(const std::vector<std::string>& lines);
std::optional<std::vector<std::string>> ReadTextLines(const std::filesystem::path& file);
bool WriteTextLines(const std::filesystem::path& file, const std::vector<std::string>& lines,
                    FileAccess access = FileAccess::Shared);

// Size in bytes; 0 when the file does not exist.
std::uint64_t FileSizeOf(const std::filesystem::path& file);
// When both names are non-empty and the source is an existing file, copies it over
// the target. True when a copy was made.
bool CopyFileIfExists(const std::filesystem::path& source, const std::filesystem::path& target);
// Deletes every file in the folder, not its subfolders. False if one could not go.
bool DeleteFilesIn(const std::filesystem::path& folder);

struct LocalTime {
    int year = 0;  // a two-digit year means 20xx
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};
LocalTime CurrentLocalTime();
// 14 digits: yyyymmddhhnnss.
std::string TimeStampText(const LocalTime& time);
std::string TimeStampText();

struct RgbTriple {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};
// "#RRGGBB" (hex digits of either case) to a colour; nullopt when the text is not
// of that form.
std::optional<RgbTriple> RgbFromHexText(std::string_view text);
// The same as a Windows colour value 0x00BBGGRR.
std::optional<std::uint32_t> ColorFromHexText(std::string_view text);

// Only A-Z, a-z and 0-9 are kept.
std::string AlphaNumOnly(std::string_view text);

// The folders the program needs under its directory, in creation order.
const std::vector<std::string>& DataFolders();
// Creates the missing ones; false when one could not be created.
bool CreateDataFolders(const std::filesystem::path& programDir);

// Country lookups over the country table (fields N and Name); both move its cursor
// to the row found and return empty text when there is none.
std::string CountryName(MemTable& countries, std::string_view code);
std::string CountryCode(MemTable& countries, std::string_view name);

// The country table's fields with their declared sizes: N (4), Name (24).
std::vector<MemField> CountryFields();

}  // namespace tarnix
