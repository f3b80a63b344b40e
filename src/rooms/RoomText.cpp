// SPDX-License-Identifier: MIT
#include "rooms/RoomText.h"

#include <algorithm>
#include <cstdio>

#include "messages/TextConvert.h"
#include "protocol/Ascii.h"
#include "storage/FileHelpers.h"

namespace tarnix {
namespace {

// RoomTextHeader joins these three pieces and HasRoomTextHeader matches them in the same order, so
// changing one changes both the line sent and the check.
constexpr std::string_view HeaderStart = "<font size=\"3\" color=\"";
constexpr std::string_view HeaderName = "\"><b>";
constexpr std::string_view HeaderEnd = ": </b></font>";

// Exactly seven characters: '#' and six characters that HexDigitValue accepts. For example
// "#a0B1c2" passes and "#12345" fails.
bool IsNameColor(std::string_view text) {
    if (text.size() != 7 || text[0] != '#') return false;
    return std::all_of(text.begin() + 1, text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

}  // namespace

std::optional<std::string> PrepareRoomText(std::string_view typed) {
    std::string stripped = StripAngles(typed);
    // The emptiness test comes after StripAngles, so text that StripAngles empties entirely gives
    // nullopt.
    if (stripped.empty()) return std::nullopt;
    // The cut is made on bytes before escaping. Each '<' or '>' then grows from one byte to four,
    // so the result can be longer than MaxMessageChars.
    if (stripped.size() > MaxMessageChars) stripped.resize(MaxMessageChars);
    std::string text;
    text.reserve(stripped.size() + 16);
    for (char c : stripped) {
        if (c == '\x1A') {
            text.push_back(' ');
        } else if (c == '>') {
            text.append("&gt ");
        } else if (c == '<') {
            text.append("&lt ");
        } else {
            text.push_back(c);
        }
    }
    // Images and links are exclusive: text naming a .jpg anywhere gets no http, ftp or mailto
    // links. The test runs on the escaped text.
    if (ContainsNoCase(text, ".gif") || ContainsNoCase(text, ".jpg")) {
        text = LinkImages(text);
    } else {
        text = LinkMailto(LinkFtp(LinkHttp(text)));
    }
    while (text.size() > 1 && text[text.size() - 2] == '\r') text.resize(text.size() - 2);
    return text;
}

std::string RoomTextHeader(std::string_view nameColor, std::string_view nickname) {
    std::string header;
    header.reserve(HeaderStart.size() + nameColor.size() + HeaderName.size() + nickname.size() +
                   HeaderEnd.size());
    header.append(HeaderStart).append(nameColor).append(HeaderName);
    header.append(nickname).append(HeaderEnd);
    return header;
}

std::string RoomTextHtml(std::string_view prepared, std::string_view nameColor,
                         std::string_view nickname, const OutgoingStyle& style) {
    return RoomTextHeader(nameColor, nickname) + FormatOutgoing(prepared, style);
}

bool HasRoomTextHeader(std::string_view html, std::string_view nickname) {
    if (!html.starts_with(HeaderStart)) return false;
    html.remove_prefix(HeaderStart.size());
    // The colour must take exactly the seven characters before HeaderName. Its hex digits may be
    // in either case.
    if (html.size() < 7 || !IsNameColor(html.substr(0, 7))) return false;
    html.remove_prefix(7);
    if (!html.starts_with(HeaderName)) return false;
    html.remove_prefix(HeaderName.size());
    if (!html.starts_with(nickname)) return false;
    // The nickname must be followed directly by HeaderEnd, so a header for "Bob" does not match
    // the nickname "Bo".
    return html.substr(nickname.size()).starts_with(HeaderEnd);
}

int Lightness(WinColor color) {
    const int r = RedOf(color), g = GreenOf(color), b = BlueOf(color);
    const int high = std::max({r, g, b});
    const int low = std::min({r, g, b});
    // The +255 rounds half up. For pure red (255,0,0), (255*240+255)/510 = 61455/510 = 120. For
    // white, 122655/510 = 240.
    return ((high + low) * 240 + 255) / 510;
}

WinColor ReadableNameColor(WinColor choice, WinColor background) {
    constexpr WinColor Black = RgbColor(0, 0, 0);
    constexpr WinColor White = RgbColor(255, 255, 255);
    const int b = Lightness(background);
    const int c = Lightness(choice);
    WinColor result = choice;
    // Against a light background a close choice turns black, against a dark one white; the
    // second test sees the same lightness values as the first.
    if (b >= c && b >= 51) {
        if (b - c <= 50) result = Black;
    } else if (b >= c && b <= 50 && b - c <= 50) {
        result = White;
    }
    // When b equals c both blocks run and this one decides. For example, with b=c=100 the first
    // block picks black and this one overrides it with white.
    if (c >= b && b <= 199) {
        if (c - b <= 50) result = White;
    } else if (c >= b && b > 199 && c - b <= 50) {
        result = Black;
    }
    return result;
}

std::string NameColorText(WinColor color) { return "#" + HexColor(color); }

std::string ChatColorFileBytes(const ChatTextStyle& style) {
    // Byte 0 stays zero. Out-of-range indexes are written as the nearest end of their range, for
    // example colorIndex 20 is written as 15.
    std::string bytes(ChatColorFileSize, '\0');
    bytes[1] = static_cast<char>(std::clamp(style.colorIndex, 0, 15));
    bytes[2] = style.bold ? 1 : 0;
    bytes[3] = style.italic ? 1 : 0;
    bytes[4] = static_cast<char>(std::clamp(style.sizeIndex, 0, 6));
    // An invalid name colour is written as "#000000". The replacement is seven bytes for seven, so
    // the result stays ChatColorFileSize long.
    const std::string nameColor = IsNameColor(style.nameColor) ? style.nameColor : "#000000";
    bytes.replace(5, 7, nameColor);
    return bytes;
}

std::optional<ChatTextStyle> ParseChatColorFile(std::string_view bytes) {
    // Bytes past the twelfth are ignored, and byte 0 is not checked.
    if (bytes.size() < ChatColorFileSize) return std::nullopt;
    ChatTextStyle style;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // Reading keeps the default where writing clamps: a stored 20 reads back as colorIndex 0, not
    // 15.
    if (byteAt(1) <= 15) style.colorIndex = byteAt(1);
    style.bold = byteAt(2) != 0;
    style.italic = byteAt(3) != 0;
    if (byteAt(4) <= 6) style.sizeIndex = byteAt(4);
    const std::string_view nameColor = bytes.substr(5, 7);
    // The colour is upper-cased, so a file holding "#a0b1c2" loads as "#A0B1C2" and compares
    // unequal to the lower-case style.
    if (IsNameColor(nameColor)) style.nameColor = AsciiUpper(nameColor);
    return style;
}

std::string CustomColorsText(const CustomColors& colors) {
    std::string text;
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // The longest line is "ColorP=" plus six digits plus "\r\n" plus the terminator, which is
        // 16 bytes. The 0xFFFFFF mask keeps the value to six digits.
        char line[24];
        std::snprintf(line, sizeof line, "Color%c=%06X\r\n", static_cast<char>('A' + i),
                      static_cast<unsigned>(colors[i] & 0xFFFFFF));
        text += line;
    }
    return text;
}

CustomColors ParseCustomColors(std::string_view text) {
    CustomColors colors;
    colors.fill(RgbColor(255, 255, 255));
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without '\n' is still read.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The length range 8 to 15 allows "ColorX=" followed by 1 to 8 digits. The "Color" prefix
        // is case-sensitive.
        if (line.size() < 8 || line.size() > 15 || !line.starts_with("Color") || line[6] != '=')
            continue;
        // Only the letter is read without case, so "Colora=FF" sets colour A.
        const char letter = AsciiUpper(line[5]);
        if (letter < 'A' || letter > 'P') continue;
        WinColor value = 0;
        bool hex = true;
        for (char c : line.substr(7)) {
            const int digit = HexDigitValue(c);
            if (digit < 0) hex = false;
            // A bad digit still shifts a 0 into the value, but the flag discards the whole line.
            // With more than six digits the mask keeps the low 24 bits, so "ColorB=12FFFFFF" gives
            // 0xFFFFFF.
            value = value << 4 | static_cast<WinColor>(digit < 0 ? 0 : digit);
        }
        // A later line for the same letter overwrites an earlier one.
        if (hex) colors[static_cast<std::size_t>(letter - 'A')] = value & 0xFFFFFF;
    }
    return colors;
}

std::optional<ChatTextStyle> LoadChatColorFile(const std::filesystem::path& file) {
    const std::optional<std::string> bytes = ReadFileBytes(file);
    if (!bytes) return std::nullopt;
    // A file that is readable but shorter than ChatColorFileSize also gives nullopt, through
    // ParseChatColorFile.
    return ParseChatColorFile(*bytes);
}

bool SaveChatColorFile(const std::filesystem::path& file, const ChatTextStyle& style) {
    return WriteFileBytes(file, ChatColorFileBytes(style));
}

}  // namespace tarnix
