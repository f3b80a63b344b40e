// SPDX-License-Identifier: MIT
#include "theme/Theme.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "protocol/Ascii.h"

namespace tarnix {

namespace {

// The colour fields in file order (offsets 0, 4, ... 52).
std::array<WinColor Theme::*, 14> ColorFields() {
    // This order is the file layout: 14 colours of 4 bytes fill offsets 0..55. SkinFileBytes and
    // LoadSkinBytes both walk this array, so reordering it changes the .skn format.
    return {&Theme::formColor,        &Theme::labelColor,      &Theme::buttonsColor,
            &Theme::buttonsFontColor, &Theme::titleColor,      &Theme::editsColor,
            &Theme::listBackColor,    &Theme::onlineColor,     &Theme::offlineColor,
            &Theme::moderatorsColor,  &Theme::linesColor,      &Theme::listTitleColor,
            &Theme::borderColor,      &Theme::editsBorderColor};
}

// The byte fields at offsets 56 to 60.
std::array<std::uint8_t Theme::*, 5> ByteFields() {
    // These five bytes follow the colours directly at offsets 56..60; everything from 61 up to
    // kSkinPictureOffset is zero padding.
    return {&Theme::borderWidth, &Theme::titleStyle, &Theme::mainMenuStyle, &Theme::popupMenuStyle,
            &Theme::buttonsStyle};
}

// Little-endian; the caller must guarantee at + 4 <= bytes.size(). Each byte goes through unsigned
// char first so a high byte cannot sign-extend. For example, bytes 01 02 03 04 give 0x04030201.
std::uint32_t ReadU32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24);
}

// Writes the low byte first, matching ReadU32.
void PutU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

}  // namespace

std::string SkinFileBytes(const Theme& theme) {
    std::string out;
    // Reserves the exact final size: 256 header bytes, the 4-byte length and the picture.
    out.reserve(kSkinPictureOffset + 4 + theme.backgroundBmp.size());
    for (auto field : ColorFields()) PutU32(out, theme.*field);
    for (auto field : ByteFields()) out.push_back(static_cast<char>(theme.*field));
    // Zero-fills from the end of the byte fields (61) up to offset 256, where the picture length
    // goes.
    out.resize(kSkinPictureOffset, '\0');
    // An empty picture is written as length 0 with nothing after it, which LoadSkinBytes treats as
    // "no picture".
    PutU32(out, static_cast<std::uint32_t>(theme.backgroundBmp.size()));
    out += theme.backgroundBmp;
    return out;
}

void LoadSkinBytes(Theme& theme, std::string_view bytes) {
    std::size_t at = 0;
    // A field cut by the end of the file keeps its value rather than taking half a colour.
    for (auto field : ColorFields()) {
        if (at + 4 > bytes.size()) return;
        theme.*field = ReadU32(bytes, at);
        at += 4;
    }
    for (auto field : ByteFields()) {
        if (at + 1 > bytes.size()) return;
        theme.*field = static_cast<std::uint8_t>(bytes[at]);
        at += 1;
    }
    // A file shorter than 260 bytes has no picture length, so the fields already read stay and the
    // old picture is kept.
    if (kSkinPictureOffset + 4 > bytes.size()) return;
    std::uint32_t n = ReadU32(bytes, kSkinPictureOffset);
    // substr cannot throw here, because the check above ensures the size is at least 260.
    std::string_view rest = bytes.substr(kSkinPictureOffset + 4);
    // An announced size beyond the file is a cut picture: ignored, nothing allocated.
    if (n == 0 || n > rest.size()) return;
    std::string_view picture = rest.substr(0, n);
    // Bytes that do not pass LooksLikeBmp leave the old picture in place instead of clearing it.
    if (LooksLikeBmp(picture)) theme.backgroundBmp.assign(picture);
}

bool LoadSkinFile(Theme& theme, const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code overload reports a missing or inaccessible path as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reading to the end sets eof and fail as expected; only bad() marks a real read error.
    if (in.bad()) return false;
    // Any readable content counts as loaded, even an empty file, in which case the theme keeps all
    // its values.
    LoadSkinBytes(theme, bytes);
    return true;
}

bool SaveSkinFile(const Theme& theme, const std::filesystem::path& file) {
    std::string bytes = SkinFileBytes(theme);
    std::filesystem::path temp = file;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // close() flushes the stream, so checking after it also catches write errors that surface
        // at the flush. The partial temp file is then removed.
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    // Written beside and renamed, so an interrupted save never leaves a cut def.skn.
    std::error_code ec;
    // std::filesystem::rename replaces an existing file at the target, so the old file stays whole
    // until the new one is complete.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        // The same ec is reused here; the result of this removal is not checked.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool LoadStartupTheme(const std::filesystem::path& programDir, Theme& theme) {
    const std::filesystem::path file = programDir / kThemeFile;
    if (LoadSkinFile(theme, file)) return true;
    // The defaults are assigned before the checks so that both remaining paths leave theme at the
    // defaults.
    theme = DefaultTheme();
    // Only a missing file is replaced: one that exists but cannot be read (no permission,
    // not a regular file) holds the user's theme and stays as it is.
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present and is left
    // alone. Any type other than not_found, including a failed query, returns false without
    // writing.
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found)
        return false;
    return SaveSkinFile(theme, file);
}

// Requires "BM", an info-header size read at offset 14 of at least 12 that fits in the bytes, and
// a pixel offset read at 10 that lies after both headers and within the bytes. A common file has a
// 40-byte info header and pixel offset 54 = 14 + 40. The 26-byte minimum keeps both reads in range
// and the subtraction from underflowing.
bool LooksLikeBmp(std::string_view bytes) {
    constexpr std::size_t kFileHeader = 14;
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    std::uint32_t pixelOffset = ReadU32(bytes, 10);
    std::uint32_t infoSize = ReadU32(bytes, kFileHeader);
    return infoSize >= 12 && infoSize <= bytes.size() - kFileHeader &&
           pixelOffset >= kFileHeader + infoSize && pixelOffset <= bytes.size();
}

// Code 3 and every unknown value map to DeepBlue, so a zeroed or corrupt style byte still shows a
// valid look.
Look LookFromCode(int code) {
    switch (code) {
        case 1:
            return Look::WinXP;
        case 2:
            return Look::MacOS;
        case 4:
            return Look::BlueGlass;
        case 5:
            return Look::Protein;
        default:
            return Look::DeepBlue;
    }
}

int LookCode(Look look) {
    switch (look) {
        case Look::WinXP:
            return 1;
        case Look::MacOS:
            return 2;
        case Look::DeepBlue:
            return 3;
        case Look::BlueGlass:
            return 4;
        case Look::Protein:
            return 5;
    }
    // Reached only for a Look value outside the enumerators; it gives the DeepBlue code.
    return 3;
}

std::string_view LookPrefix(Look look) {
    switch (look) {
        case Look::WinXP:
            return "WINXP";
        case Look::MacOS:
            return "MACOS";
        case Look::DeepBlue:
            return "DEEPBLUE";
        case Look::BlueGlass:
            return "BLUEGLASS";
        case Look::Protein:
            return "PROTEIN";
    }
    return "DEEPBLUE";
}

std::string_view LookCaption(Look look) {
    switch (look) {
        case Look::WinXP:
            return "Win XP style";
        case Look::MacOS:
            return "Mac OS style";
        case Look::DeepBlue:
            return "Style 1";
        case Look::BlueGlass:
            return "Style 2";
        case Look::Protein:
            return "Style 3";
    }
    return "Style 1";
}

std::string LookResourceName(Look look, std::string_view part) {
    std::string name(LookPrefix(look));
    name += '_';
    name += part;
    return name;
}

// The part is built as "TITLEBTN_" + button + "_" + state, then prefixed: (MacOS, Max, MouseOn)
// gives "MACOS_TITLEBTN_MAX_MOUSEON".
std::string TitleButtonResourceName(Look look, TitleButton button, ButtonState state) {
    std::string part = "TITLEBTN_";
    switch (button) {
        case TitleButton::Close:
            part += "CLOSE";
            break;
        case TitleButton::Max:
            part += "MAX";
            break;
        case TitleButton::Min:
            part += "MIN";
            break;
    }
    switch (state) {
        case ButtonState::Normal:
            part += "_NORMAL";
            break;
        case ButtonState::MouseOn:
            part += "_MOUSEON";
            break;
        case ButtonState::MouseDown:
            part += "_MOUSEDOWN";
            break;
    }
    return LookResourceName(look, part);
}

int TitleButtonTop(Look look) {
    switch (look) {
        case Look::BlueGlass:
            return 9;
        case Look::MacOS:
        case Look::WinXP:
            return 6;
        // Covers DeepBlue and Protein.
        default:
            return 8;
    }
}

void ApplyMainStyle(Theme& theme, int code) {
    // The code is stored as one byte in all four selections. The Mac colours depend on the int
    // code itself being exactly 2.
    auto stored = static_cast<std::uint8_t>(code);
    theme.titleStyle = stored;
    theme.mainMenuStyle = stored;
    theme.popupMenuStyle = stored;
    theme.buttonsStyle = stored;
    if (code == LookCode(Look::MacOS)) {
        theme.formColor = kMacFormColor;
        theme.borderColor = kMacFormColor;
    }
}

std::filesystem::path SkinSaveName(const std::filesystem::path& chosen) {
    // Only the file name is cut: a dot in a folder name must not move the file elsewhere.
    std::string name = chosen.filename().string();
    // With no dot, npos keeps the whole name: "/x/blue" gives "/x/blue.skn". A leading dot cuts
    // everything, so ".theme" gives ".skn".
    name = name.substr(0, name.find('.'));
    name += ".skn";
    return chosen.parent_path() / name;
}

std::string HtmlColorText(WinColor color) {
    // Bytes are laid out red, green, blue for hex output; RgbColor(165, 227, 231) gives "#A5E3E7".
    const char rgb[3] = {static_cast<char>(RedOf(color)), static_cast<char>(GreenOf(color)),
                         static_cast<char>(BlueOf(color))};
    return "#" + HexUpper(std::string_view(rgb, 3));
}

WinColor TitleCaptionColor(WinColor titleColor) {
    // Only the strongest channel counts: (140, 203, 255) has 255 >= 192 and gets black, while (0,
    // 0, 128) gets white.
    std::uint8_t brightest = std::max({RedOf(titleColor), GreenOf(titleColor), BlueOf(titleColor)});
    return brightest >= 192 ? kBlack : RgbColor(255, 255, 255);
}

}  // namespace tarnix
