// SPDX-License-Identifier: MIT
#include "storage/FileHelpers.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>

#include "protocol/Ascii.h"
#include "protocol/pub.h"

namespace tarnix {

namespace fs = std::filesystem;

// A directory or missing path fails the regular-file check, so the caller gets nullopt rather than
// an empty string; an existing empty file gives an empty string.
std::optional<std::string> ReadFileBytes(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses around the first iterator keep this a variable definition rather than
    // a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching end of file sets only eofbit and failbit, so only badbit marks a read that broke
    // off.
    if (in.bad()) return std::nullopt;
    return bytes;
}

// The temporary is the target name plus ".part", written fully and closed before the rename; until
// then any old file under the target name is left as it was.
bool WriteFileBytes(const fs::path& file, std::string_view bytes, FileAccess access) {
    fs::path temp = file;
    temp += ".part";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        if (access == FileAccess::OwnerOnly) {
            // Restricted before the first byte lands, so the secret is never world-readable.
            fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::replace, ec);
        }
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close so that errors from flushing the last buffered bytes count too; the
        // partial temporary is removed.
        if (!out) {
            fs::remove(temp, ec);
            return false;
        }
    }
    // On POSIX the rename replaces an existing target in one step; if it fails, the temporary is
    // removed and the old file stays.
    fs::rename(temp, file, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

// For example, "a\r\nb\n\nc" gives "a", "b", "", "c"; "a\n" gives just "a"; empty text gives no
// lines.
std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        std::size_t stop = end;
        // The stop > start guard keeps the check inside this line, so a lone "\r\n" line yields an
        // empty string and index start - 1 is never read.
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text.substr(start, stop - start));
        start = end + 1;
    }
    return lines;
}

// Splitting the result gives the lines back unless one contains '\n' or ends in '\r'.
std::string JoinTextLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::optional<std::vector<std::string>> ReadTextLines(const fs::path& file) {
    auto bytes = ReadFileBytes(file);
    if (!bytes) return std::nullopt;
    return SplitTextLines(*bytes);
}

bool WriteTextLines(const fs::path& file, const std::vector<std::string>& lines,
                    FileAccess access) {
    return WriteFileBytes(file, JoinTextLines(lines), access);
}

std::uint64_t FileSizeOf(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    // Any error, including a missing file or a directory, gives 0, the same as an empty file.
    return ec ? 0 : static_cast<std::uint64_t>(size);
}

bool CopyFileIfExists(const fs::path& source, const fs::path& target) {
    if (source.empty() || target.empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) return false;
    return fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec) && !ec;
}

bool DeleteFilesIn(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    bool allGone = true;
    // An iteration error ends the loop and is reported through ec in the final result; subfolders
    // and links to folders are skipped.
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code entryEc;
        if (it->is_directory(entryEc)) continue;
        if (!fs::remove(it->path(), entryEc) || entryEc) allGone = false;
    }
    return allGone && !ec;
}

LocalTime CurrentLocalTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r is the POSIX reentrant form, filling the caller's struct instead of a shared
    // one.
    localtime_r(&now, &parts);
    return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                     parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string TimeStampText(const LocalTime& t) {
    int year = t.year;
    // Only years 0 to 99 are widened, so full years pass unchanged.
    if (year >= 0 && year < 100) year += 2000;
    char text[64];
    // Each field is zero-padded to its width, so values in range give exactly 14 digits; the
    // 64-byte buffer leaves room for out-of-range values.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

std::string TimeStampText() { return TimeStampText(CurrentLocalTime()); }

std::optional<RgbTriple> RgbFromHexText(std::string_view text) {
    // Only the first seven characters are read; anything after them is ignored.
    if (text.size() < 7 || text[0] != '#') return std::nullopt;
    std::uint8_t channel[3];
    for (int i = 0; i < 3; ++i) {
        int hi = HexDigitValue(text[1 + 2 * i]);
        int lo = HexDigitValue(text[2 + 2 * i]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For example, "#FF8000" gives red 255, green 128, blue 0.
        channel[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return RgbTriple{channel[0], channel[1], channel[2]};
}

std::optional<std::uint32_t> ColorFromHexText(std::string_view text) {
    auto rgb = RgbFromHexText(text);
    if (!rgb) return std::nullopt;
    // Red goes in the low byte: "#FF8000" becomes 0x000080FF.
    return static_cast<std::uint32_t>(rgb->red) | (static_cast<std::uint32_t>(rgb->green) << 8) |
           (static_cast<std::uint32_t>(rgb->blue) << 16);
}

std::string AlphaNumOnly(std::string_view text) {
    std::string out;
    for (char c : text) {
        // ASCII letters and digits only, so bytes above 127 are dropped: "a-b 1" gives "ab1".
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            out += c;
        }
    }
    return out;
}

const std::vector<std::string>& DataFolders() {
    // Parents come before their subfolders, for example "Data" before "Data/Sound".
    static const std::vector<std::string> folders = {"Data",      "WebPages",   "WebPages/Images",
                                                     "Favorites", "Data/Sound", "Data/History",
                                                     "Data/Lang", "Data/Temp",  "Received Files"};
    return folders;
}

bool CreateDataFolders(const fs::path& programDir) {
    bool ok = true;
    for (const auto& folder : DataFolders()) {
        std::error_code ec;
        fs::create_directories(programDir / folder, ec);
        // An existing folder counts as success; a plain file with the folder's name fails the
        // directory check.
        if (ec || !fs::is_directory(programDir / folder, ec)) ok = false;
    }
    return ok;
}

std::string CountryName(MemTable& countries, std::string_view code) {
    // A code whose SafeStrToInt value is zero or less returns empty text without searching the
    // table.
    if (SafeStrToInt(code) <= 0) return {};
    if (!countries.Locate("N", code)) return {};
    return countries.Get("Name");
}

std::string CountryCode(MemTable& countries, std::string_view name) {
    if (!countries.Locate("Name", name)) return {};
    return countries.Get("N");
}

std::vector<MemField> CountryFields() { return {{"N", 4}, {"Name", 24}}; }

}  // namespace tarnix
