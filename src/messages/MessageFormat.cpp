// SPDX-License-Identifier: MIT
#include "messages/MessageFormat.h"

#include "protocol/Ascii.h"

namespace tarnix {
namespace {

// Pads only 0..9 with a leading zero, so 7 becomes "07" and 12 stays "12"; a negative value is
// written as std::to_string gives it, without padding.
void AppendTwoDigits(std::string& out, int value) {
    if (value >= 0 && value < 10) out.push_back('0');
    out.append(std::to_string(value));
}

}  // namespace

void CutToMessageLength(std::string& text) {
    if (text.size() <= MaxMessageChars) return;
    text.resize(MaxMessageChars);
    // Only the last "&#" before the cut can be split by it; for example, a text whose first 51200
    // bytes end in "&#35" is cut back to just before that "&#".
    const std::size_t start = text.rfind("&#");
    // A tail longer than 12 bytes after "&#" is not treated as a reference, and the text is kept
    // as resized.
    if (start == std::string::npos || text.size() - start > 12) return;
    // Any non-digit after "&#" (such as the ';' of a whole "&#353;") means the reference was not
    // split, so nothing more goes; a bare "&#" at the end has no digits and is removed.
    for (std::size_t i = start + 2; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return;
    text.resize(start);
}

std::string HexColor(std::uint32_t windowsColor) {
    // The low byte of 0x00BBGGRR is red, so the bytes are put in red, green, blue order before
    // hexing; for example 0x000000FF gives "FF0000" and 0x00800000 gives "000080".
    const char rgb[3] = {static_cast<char>(windowsColor & 0xFFu),
                         static_cast<char>((windowsColor >> 8) & 0xFFu),
                         static_cast<char>((windowsColor >> 16) & 0xFFu)};
    return HexUpper(std::string_view(rgb, 3));
}

std::string FormatOutgoing(std::string_view text, const OutgoingStyle& style) {
    std::string out;
    // The 64 extra bytes make room for the tags around the text.
    out.reserve(text.size() + 64);
    if (style.bold) out.append("<b>");
    if (style.italic) out.append("<i>");
    out.append("<font size=\"")
        .append(std::to_string(style.htmlSize))
        .append("\" color=\"#")
        .append(HexColor(style.fontColor))
        .append("\">");
    // Only a "\r\n" pair becomes "<br>"; a lone '\r' or '\n' is copied unchanged, so "a\r\nb"
    // gives "a<br>b" and "a\nb" stays as it is.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out.append("<br>");
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    // Tags close in the reverse order of opening, so they nest.
    out.append("</font>");
    if (style.italic) out.append("</i>");
    if (style.bold) out.append("</b>");
    return out;
}

bool IsSendableText(std::string_view text) {
    // The text is compared as a whole, not trimmed, so "\r\n \r\n" or four "\r\n" in a row count
    // as sendable.
    return !text.empty() && text != "\r\n" && text != "\r\n\r\n" && text != "\r\n\r\n\r\n";
}

std::string PrivateMessageHtml(std::string_view typed, const OutgoingStyle& style) {
    std::string text = StripAngles(typed);
    // An empty result tells the window to keep the text in its input.
    if (text.empty()) return {};
    // The length cut applies to the stripped text, before links and markup are added, so the
    // returned HTML can be longer than MaxMessageChars.
    CutToMessageLength(text);
    // The calls nest, so the http links are made first, then the ftp links, then the mailto links.
    text = LinkMailto(LinkFtp(LinkHttp(text)));
    return FormatOutgoing(text, style);
}

std::string ViewLine(std::string_view name, std::string_view html, std::string_view ownName,
                     int hour, int minute, const SmileySource& smileys) {
    std::string line = "<font size=\"3\" color=\"#";
    // The comparison is exact and case-sensitive: a name that differs from ownName only in case
    // gets the maroon header.
    line.append(name == ownName ? "000080" : "800000")
        .append("\"><b>")
        .append(EscapeHtml(name))
        .append(" (");
    // For example, hour 9 and minute 5 give "(09:05)".
    AppendTwoDigits(line, hour);
    line.push_back(':');
    AppendTwoDigits(line, minute);
    // Only the name is escaped; html goes in as markup, with its smileys turned into images by
    // SmileysToImages.
    line.append(")</b></font>: ").append(SmileysToImages(html, smileys)).append("<br> ");
    return line;
}

ImageRequestPlan PlanImageRequest(std::string_view src, std::string_view webHost) {
    const bool picture =
        ContainsNoCase(src, "gif") || ContainsNoCase(src, "bmp") || ContainsNoCase(src, "jpg");
    ImageRequestPlan plan;
    if (StartsWithNoCase(src, "file:///") && picture) {
        plan.action = ImageRequestPlan::Action::Queue;
        plan.url = std::string(src);
    } else if (StartsWithNoCase(src, "http://")) {
        // A web address without a picture leaves the plan as Ignore, with an empty url and
        // cacheName.
        if (!picture) return plan;
        plan.action = ImageRequestPlan::Action::CacheOrQueue;
        plan.url = std::string(src);
    } else {
        plan.action = ImageRequestPlan::Action::Queue;
        plan.url = "http://" + std::string(webHost) + "/images/none.gif";
    }
    // The cache name comes from the final url, so every placeholder request shares one cache
    // entry.
    plan.cacheName = SafeFileName(plan.url);
    return plan;
}

void ViewLineList::Append(std::string line) {
    lines_.push_back(std::move(line));
    while (lines_.size() > capacity_) lines_.pop_front();
}

std::size_t ViewLineList::RemoveContaining(std::string_view text) {
    std::size_t removed = 0;
    for (auto it = lines_.begin(); it != lines_.end();) {
        // Only the line is upper-cased, so text must be given in upper case to match
        // case-insensitively; a lower-case letter in text never matches.
        if (AsciiUpper(*it).find(text) != std::string::npos) {
            // erase returns the next element, so the loop advances only in the else branch.
            it = lines_.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    return removed;
}

std::string ViewLineList::Document() const {
    std::string doc;
    // Every line, including the last, is followed by "\r\n".
    for (const std::string& line : lines_) doc.append(line).append("\r\n");
    return doc;
}

int ParseCodePageFile(std::string_view content) {
    // Only the first line counts; it is trimmed of spaces and tabs at both ends.
    std::string_view line = content.substr(0, content.find_first_of("\r\n"));
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    // More than three characters falls back to 1, so "1000" gives 1 without overflow; " 204 \r\n"
    // passes on to give 204.
    if (line.empty() || line.size() > 3) return 1;
    int value = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return 1;
        value = value * 10 + (c - '0');
    }
    // For example, "256" gives 1 and "-5" gives 1 at the digit check.
    return value <= 255 ? value : 1;
}

// The trailing "\r\n" ends the first line that ParseCodePageFile reads back.
std::string CodePageFileText(int number) { return std::to_string(number) + "\r\n"; }

std::string FileAttemptText(std::string_view fileName, std::string_view sizeText) {
    return "Attempt to transfer file " +
           EscapeHtml(std::string(fileName) + " (" + std::string(sizeText) + ")");
}

std::string FileOfferHtml(std::string_view sender, std::string_view fileName,
                          std::string_view sizeText) {
    // The name and the sender are escaped separately here for the link targets, apart from the
    // escaped "NAME (SIZE)" shown in the text.
    const std::string name = EscapeHtml(fileName);
    const std::string from = EscapeHtml(sender);
    std::string html = "Incoming file transfer. File ";
    // Escaped with its brackets, so that no ";)" forms at the closing one.
    html.append(EscapeHtml(std::string(fileName) + " (" + std::string(sizeText) + ")"));
    html.append(".<br> You can ");
    // The target has the form "SAVEFILE#sender@name", which ParseFileLink splits at its first '#'
    // and its first '@'.
    html.append("<a href=\"SAVEFILE#").append(from).append("@").append(name);
    html.append("\">Save as...</a> or ");
    // Both links name the file: several offers of one peer are answered one by one.
    html.append("<a href=\"CANCELFILE#").append(from).append("@").append(name);
    html.append("\">Cancel</a>");
    return html;
}

FileLink ParseFileLink(std::string_view target) {
    FileLink link;
    // The prefix test ignores case and is a prefix match only.
    if (StartsWithNoCase(target, "SAVEFILE")) {
        link.kind = FileLink::Kind::Save;
    } else if (StartsWithNoCase(target, "CANCELFILE")) {
        link.kind = FileLink::Kind::Cancel;
    } else {
        return link;
    }
    const std::size_t hash = target.find('#');
    link.hasSender = hash != std::string_view::npos;
    const std::size_t at = target.find('@');
    if (at != std::string_view::npos) link.fileName = std::string(target.substr(at + 1));
    if (link.hasSender) {
        // When there is no '@', or the '@' comes before the '#', the sender runs to the end of the
        // target.
        const std::size_t end = (at != std::string_view::npos && at > hash) ? at : target.size();
        link.sender = std::string(target.substr(hash + 1, end - hash - 1));
    }
    return link;
}

std::string ProposedSaveName(std::string_view offeredName) { return SafeFileName(offeredName); }

}  // namespace tarnix
