// SPDX-License-Identifier: MIT
// What a room window makes of typed text before ChatMsg carries it, the header tarnixd
// checks on every room line, the own name colour rule and the text style the window keeps
// in Data/chatcolor.dat. Pure and total.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "messages/MessageFormat.h"
#include "theme/Theme.h"

namespace tarnix {

// Input font size in points for the room's HTML sizes 1 to 7.
inline constexpr std::array<int, 7> RoomFontSizes{6, 8, 10, 14, 16, 18, 24};

// Typed text up to the room's markup: StripAngles (nothing left: nullopt, the window keeps
// focus in the input and sends nothing), the first 51200 characters, 0x1A to a blank, ">"
// to "&gt " and "<" to "&lt ", images when the text names a .gif or .jpg and links
// otherwise, then, while more than one character is left and the second-to-last is a
// carriage return, the last two characters go.
std::optional<std::string> PrepareRoomText(std::string_view typed);

// The start of every room line: the sender's name, bold, size 3, in nameColor ("#RRGGBB").
std::string RoomTextHeader(std::string_view nameColor, std::string_view nickname);

// Field 3 of ChatMsg for prepared text: the header, then the text in the sender's style
// with "\r\n" as "<br>".
std::string RoomTextHtml(std::string_view prepared, std::string_view nameColor,
                         std::string_view nickname, const OutgoingStyle& style);

// True when html starts with RoomTextHeader of nickname for some colour "#" + six hex
// digits: how tarnixd refuses lines that claim another sender.
bool HasRoomTextHeader(std::string_view html, std::string_view nickname);

// Lightness on the 0 to 240 scale: ((max + min) * 240 + 255) / 510 of the channels.
int Lightness(WinColor color);

// The own name colour after "Select My Color": a choice too close in lightness to the view's
// background becomes black or white so that the name stays readable. On the white view every
// choice of lightness 190 or more becomes black.
WinColor ReadableNameColor(WinColor choice, WinColor background);

// NameColor as the window keeps it: "#" and six upper-case hex digits red, green, blue.
std::string NameColorText(WinColor color);

// The own text style a room window starts with and keeps in Data/chatcolor.dat.
struct ChatTextStyle {
    int colorIndex = 0;  // foreground of the 16-colour grid, 0 to 15
    bool bold = true;
    bool italic = false;
    int sizeIndex = 1;  // index of the size list, 0 to 6 (HTML size - 1)
    std::string nameColor = "#000000";

    bool operator==(const ChatTextStyle&) const = default;
};

inline constexpr std::size_t ChatColorFileSize = 12;

// The 12 bytes: 0, colour index, bold, italic, size index, the seven characters of nameColor.
std::string ChatColorFileBytes(const ChatTextStyle& style);
// Nullopt for fewer than 12 bytes. A value out of its range, or a name colour that is not
// "#" and six hex digits, keeps the default of that field; hex digits come out upper-case.
std::optional<ChatTextStyle> ParseChatColorFile(std::string_view bytes);

// Data/customcolor.dat: the colour dialog's 16 custom colours, one line each,
// "ColorA=" to "ColorP=" and six hex digits of the Windows colour value (0x00BBGGRR).
inline constexpr std::size_t CustomColorCount = 16;
using CustomColors = std::array<WinColor, CustomColorCount>;
std::string CustomColorsText(const CustomColors& colors);
// Lines that are not "ColorX=" with a letter A to P and hex digits are skipped; a colour
// the text does not give is white.
CustomColors ParseCustomColors(std::string_view text);

std::optional<ChatTextStyle> LoadChatColorFile(const std::filesystem::path& file);
bool SaveChatColorFile(const std::filesystem::path& file, const ChatTextStyle& style);

}  // namespace tarnix
