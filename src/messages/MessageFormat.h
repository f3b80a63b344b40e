// SPDX-License-Identifier: MIT
// What the message and room windows make of typed text before it goes out, the line the
// conversation view adds, the view's bounded line list, the code-page files and the texts
// of the file-transfer offer. Pure and total: the windows only feed in their state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "messages/TextConvert.h"

namespace tarnix {

inline constexpr std::size_t MaxMessageChars = 51200;

// Keeps the first MaxMessageChars bytes of typed text; a character reference ("&#353;")
// that the cut would split goes whole, as half of one would show as text.
void CutToMessageLength(std::string& text);

// Six upper-case hex digits red, green, blue of a Windows colour value (0x00BBGGRR).
std::string HexColor(std::uint32_t windowsColor);

// Style picked in the message window for outgoing text.
struct OutgoingStyle {
    bool bold = true;
    bool italic = false;
    int htmlSize = 3;             // 1..7, as the size list offers
    std::uint32_t fontColor = 0;  // Windows colour value
};

// Wraps text in the window's markup: <b><i><font size=".." color="#RRGGBB">text</font></i></b>
// with every "\r\n" of the text turned into "<br>".
std::string FormatOutgoing(std::string_view text, const OutgoingStyle& style);

// False for empty input and for input that is only one, two or three "\r\n".
bool IsSendableText(std::string_view text);

// Typed text of a private message window up to the HTML it sends: StripAngles, the first
// 51200 bytes (without a character reference the cut would split), the http, ftp and
// mailto links, the window's markup. Empty when nothing
// is left to send (the window then keeps the text in the input).
std::string PrivateMessageHtml(std::string_view typed, const OutgoingStyle& style);

// One line of the conversation view: navy header for the own name, maroon for everyone
// else (peers and "Notification"), the time as hh:mm, then the html with its smileys. The
// name is text: markup in it shows as written.
std::string ViewLine(std::string_view name, std::string_view html, std::string_view ownName,
                     int hour, int minute, const SmileySource& smileys);

// How a conversation view answers one of its image requests (SRC as written in the HTML).
struct ImageRequestPlan {
    enum class Action {
        Ignore,        // a web address that names no picture: not answered
        CacheOrQueue,  // answer from the picture cache when cacheName is there, else queue url
        Queue,         // queue url; a queued entry is first looked up in the cache too
    };
    Action action = Action::Ignore;
    std::string url;        // what the queue downloads (or looks up by name)
    std::string cacheName;  // SafeFileName of url; empty: never read or write the cache
};
// file:/// pictures and web pictures (.gif, .bmp, .jpg) load as themselves; a web address
// without one is ignored; anything else shows the placeholder http://webHost/images/none.gif.
ImageRequestPlan PlanImageRequest(std::string_view src, std::string_view webHost);

// The lines a conversation view shows, oldest first, at most 1000 by default.
class ViewLineList {
public:
    explicit ViewLineList(std::size_t capacity = 1000) : capacity_(capacity) {}

    void Append(std::string line);
    // Deletes every line whose upper-cased form contains text; returns how many went.
    std::size_t RemoveContaining(std::string_view text);
    void Clear() { lines_.clear(); }

    // All lines joined by line breaks: the document the view loads.
    std::string Document() const;
    std::size_t Size() const { return lines_.size(); }
    const std::string& At(std::size_t i) const { return lines_[i]; }

private:
    std::size_t capacity_;
    std::deque<std::string> lines_;
};

// The "Encoding" menus: caption and Windows character-set number, in menu order.
struct CodePageItem {
    std::string_view caption;
    int number;
};
inline constexpr std::array<CodePageItem, 13> CodePageItems{{
    {"Arabic", 178},
    {"Baltic", 186},
    {"Chinese", 136},
    {"Default", 1},
    {"Easteurope", 238},
    {"Greek", 161},
    {"Hebrew", 177},
    {"Russian", 204},
    {"Thai", 222},
    {"Turkish", 162},
    {"Vietnamese", 163},
    {"ANSI", 0},
    {"OEM", 255},
}};

// Code page stored in Data/ChatCharset.dat or Data/SendCharset.dat: the first line as a
// decimal number 0..255; 1 ("Default") for a missing, empty or non-numeric file.
int ParseCodePageFile(std::string_view content);
std::string CodePageFileText(int number);

// Texts of a direct file transfer as the message window shows them.
inline constexpr std::string_view NotificationName = "Notification";
inline constexpr std::string_view TransferIncomingStatus = "Incoming file transfer.";
inline constexpr std::string_view TransferProcessingText = "File transfer processing... ";
inline constexpr std::string_view TransferEstablishedStatus =
    "File transfer established. Connecting... ";
inline constexpr std::string_view TransferRefusedText = "File transfer canseled by user.";
inline constexpr std::string_view TransferDoneText = "File transfered sucessfully.";
inline constexpr std::string_view TransferAbortedText = "File transfer aborted.";

// "Attempt to transfer file NAME (SIZE)": the sender's own notice of an offer.
std::string FileAttemptText(std::string_view fileName, std::string_view sizeText);
// The receiver's offer line with its "Save as..." and "Cancel" links. Sender, file name and
// size come from another user and stand in it as text (EscapeHtml), also in the links.
std::string FileOfferHtml(std::string_view sender, std::string_view fileName,
                          std::string_view sizeText);

// A click on an offer link, taken apart.
struct FileLink {
    enum class Kind { None, Save, Cancel };
    Kind kind = Kind::None;
    bool hasSender = false;  // the target carries "#"
    std::string sender;      // between "#" and the first "@"
    std::string fileName;    // after the first "@"; empty in links of older lines
};
FileLink ParseFileLink(std::string_view target);

// Name proposed in the save dialog for an offered file: its base name only, without
// control bytes or "..", since the offer comes from another user. Empty if nothing is left.
std::string ProposedSaveName(std::string_view offeredName);

}  // namespace tarnix
