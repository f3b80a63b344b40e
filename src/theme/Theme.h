// SPDX-License-Identifier: MIT
// The theme record every themed window draws from, its skin file (.skn) and the
// naming of the built-in looks' bitmap resources. Pure: no Qt, nothing throws.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarnix {

// Colours are Windows colour values: 0x00BBGGRR.
using WinColor = std::uint32_t;

constexpr WinColor RgbColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<WinColor>(r) | (static_cast<WinColor>(g) << 8) |
           (static_cast<WinColor>(b) << 16);
}
constexpr std::uint8_t RedOf(WinColor c) { return static_cast<std::uint8_t>(c & 0xFF); }
constexpr std::uint8_t GreenOf(WinColor c) { return static_cast<std::uint8_t>((c >> 8) & 0xFF); }
constexpr std::uint8_t BlueOf(WinColor c) { return static_cast<std::uint8_t>((c >> 16) & 0xFF); }

inline constexpr WinColor kNavy = 0x800000;
inline constexpr WinColor kMaroon = 0x000080;
inline constexpr WinColor kFuchsia = 0xFF00FF;
inline constexpr WinColor kGrey = 0x808080;
inline constexpr WinColor kBlack = 0x000000;
// Form and border colour that the "Mac OS style" main style brings along (231, 231, 231).
inline constexpr WinColor kMacFormColor = 15198183;

struct Theme {
    WinColor formColor = RgbColor(165, 227, 231);
    WinColor labelColor = kBlack;
    WinColor buttonsColor = RgbColor(165, 227, 231);
    WinColor buttonsFontColor = kNavy;
    WinColor titleColor = kNavy;  // labels that act as titles
    WinColor editsColor = 0xF0FFFF;
    WinColor listBackColor = RgbColor(255, 255, 228);
    WinColor onlineColor = kNavy;
    WinColor offlineColor = kMaroon;
    WinColor moderatorsColor = kFuchsia;
    WinColor linesColor = kGrey;
    WinColor listTitleColor = kNavy;  // contact list title
    WinColor borderColor = RgbColor(140, 203, 255);
    WinColor editsBorderColor = kNavy;
    std::uint8_t borderWidth = 2;
    // Look codes as stored: see LookFromCode.
    std::uint8_t titleStyle = 1;
    std::uint8_t mainMenuStyle = 1;
    std::uint8_t popupMenuStyle = 1;
    std::uint8_t buttonsStyle = 1;
    // Contact list background: the bytes of a complete BMP file, empty for none.
    std::string backgroundBmp;

    bool operator==(const Theme&) const = default;
};

// A default-constructed Theme holds the defaults; this names that for readers.
inline Theme DefaultTheme() { return Theme{}; }

// --- Skin file -------------------------------------------------------------------
inline constexpr std::size_t kSkinPictureOffset = 256;

// The whole .skn layout: fields, zero padding to 256, picture length, picture.
std::string SkinFileBytes(const Theme& theme);
// Reads what the bytes hold into theme; fields past the end keep their values, a
// missing, empty, cut or undecodable picture leaves the picture as it was.
void LoadSkinBytes(Theme& theme, std::string_view bytes);
// False (theme untouched) when the file cannot be read.
bool LoadSkinFile(Theme& theme, const std::filesystem::path& file);
// Creates or replaces the file; false when it cannot be written.
bool SaveSkinFile(const Theme& theme, const std::filesystem::path& file);

inline constexpr const char* kThemeFile = "Data/def.skn";
inline constexpr const char* kThemeBackupFile = "Data/def_old.skn";

// Start-up: loads Data/def.skn into theme, or, when it is missing, puts the defaults
// into theme and writes them there. A file that exists but cannot be read gives the
// defaults for this run and is not replaced. False when the file was not loaded and no
// defaults were written.
bool LoadStartupTheme(const std::filesystem::path& programDir, Theme& theme);

// True when bytes look like a BMP file the themed list can draw ("BM" header whose
// pixel data lies inside the bytes).
bool LooksLikeBmp(std::string_view bytes);

// --- Looks -----------------------------------------------------------------------
enum class Look { WinXP, MacOS, DeepBlue, BlueGlass, Protein };

// 1 WinXP, 2 MacOS, 3 DeepBlue, 4 BlueGlass, 5 Protein, anything else DeepBlue.
Look LookFromCode(int code);
// Stored code of a look (inverse of LookFromCode on 1..5).
int LookCode(Look look);
// Upper-case resource-name prefix: "WINXP", "MACOS", "DEEPBLUE", "BLUEGLASS", "PROTEIN".
std::string_view LookPrefix(Look look);
// Caption of the editor's radio button for a look: "Win XP style", "Mac OS style",
// "Style 1", "Style 2", "Style 3".
std::string_view LookCaption(Look look);
// "<PREFIX>_<part>", e.g. LookResourceName(Look::MacOS, "TITLE_LEFT") = "MACOS_TITLE_LEFT".
std::string LookResourceName(Look look, std::string_view part);

enum class TitleButton { Close, Max, Min };
enum class ButtonState { Normal, MouseOn, MouseDown };
// e.g. "WINXP_TITLEBTN_CLOSE_NORMAL", "WINXP_TITLEBTN_MIN_MOUSEDOWN".
std::string TitleButtonResourceName(Look look, TitleButton button, ButtonState state);
// Distance of the title buttons from the top of the frame: 9 BlueGlass, 6 MacOS and
// WinXP, 8 the others.
int TitleButtonTop(Look look);

// "Main Style": the code goes into all four look selections; the Mac OS look also
// sets Form and Border colour to kMacFormColor.
void ApplyMainStyle(Theme& theme, int code);

// File name a chosen skin is saved under: the file name is cut before its first "."
// and ".skn" is appended ("/x/my.blue.theme" -> "/x/my.skn"). Folders keep their dots.
std::filesystem::path SkinSaveName(const std::filesystem::path& chosen);

// "#RRGGBB", upper-case hex, of a colour: the HTML page colour of the Edits colour.
std::string HtmlColorText(WinColor color);

// Caption colour on a title bar: black when the brightest channel of the title colour
// is 192 or more, otherwise white.
WinColor TitleCaptionColor(WinColor titleColor);

}  // namespace tarnix
