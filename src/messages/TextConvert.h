// SPDX-License-Identifier: MIT
// Conversions of message text to HTML, shared by the private message window and the
// room window. Text is single-byte (one character per byte); keyword searches ignore
// ASCII letter case while kept text keeps its case. All functions are pure, total and
// linear in the input size, so a 51200-character message costs no more than a few passes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnix {

// Removes the first 100 "<" and then the first 100 ">", then one trailing "\r\n " and
// after it one trailing "\r\n". The caps bound the work on a hostile paste.
std::string StripAngles(std::string_view text);

// Turns every keyword occurrence (at most 100) into <a href="link">link</a>. A link runs
// from the keyword to the next blank (0x20) or the end; a line break does not end it.
std::string LinkHttp(std::string_view text);    // keyword "http://"
std::string LinkFtp(std::string_view text);     // keyword "ftp://"
std::string LinkMailto(std::string_view text);  // keyword "mailto:"
std::string LinkKeyword(std::string_view text, std::string_view keyword);

// Turns words ending in ".gif" (first) and ".jpg" (then), at most 100 in all, into
// <img src="word">. A word starts after the last blank before its extension, or after
// the previous converted word, or at the start of the text.
std::string LinkImages(std::string_view text);

// Where smiley pictures come from: a picture the program folder holds is referenced as
// a local file, every other one from the web host.
struct SmileySource {
    std::string programDir;        // program folder, with its trailing separator
    std::string webHost;           // host (and port) of the picture server
    std::array<bool, 16> local{};  // local[n - 1]: WebPages/Images/SmileN.gif exists
};

// The image tag of smiley n (1..16) as SmileysToImages writes it.
std::string SmileyTag(int n, const SmileySource& source);

// Replaces the smiley codes ("|01".."|16", ":))", ":)", ";)", ...) by image tags, row by
// row in table order, case-sensitive. An inserted tag is never searched again.
std::string SmileysToImages(std::string_view html, const SmileySource& source);

// Text made safe to stand in HTML as itself, in element text and in quoted attributes:
// "&", "<", ">" and '"' become entities, and so does a ")" right after one, so that no
// ";)" smiley code appears where the text had none. Names from other users (nicknames,
// file names) go into view lines this way, never as markup.
std::string EscapeHtml(std::string_view text);

// The part after the last "/" or "\"; a name without separators comes back unchanged.
std::string ImageFileName(std::string_view pathOrUrl);

// A name from a URL or a peer made safe to use inside one of our folders: the base name
// with control bytes and ".." removed. Empty when nothing usable is left; the caller then
// must not touch the disk.
std::string SafeFileName(std::string_view pathOrUrl);

// True only for http, https, ftp and mailto links: the only ones a click may hand to the
// desktop, since message HTML comes from other users.
bool IsOpenableLink(std::string_view url);

// Byte count as shown in file offers: "1024B", "1.00kB", "1024.00kB", "3.50MB", "2.00GB".
std::string SizeText(std::uint64_t bytes, char decimalSeparator = '.');

}  // namespace tarnix
