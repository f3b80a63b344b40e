// SPDX-License-Identifier: MIT
// Text rules of the message history, shared by tarnixd and the history window: the words of
// a line without its markup, the search words as a full-text query that takes every word
// literally, and the file name the window proposes for a saved history. Pure, any thread.
#pragma once

#include <string>
#include <string_view>

namespace tarnix {

// Longest search text a FindHist may carry.
inline constexpr std::size_t kHistorySearchMaxBytes = 100;

// The readable text of a line of message HTML: tags dropped (a <br> or a block tag reads as
// a blank), the common entities decoded, runs of blanks folded to one.
std::string HtmlToText(std::string_view html);

// The search words as an FTS5 query: every word one quoted phrase (inner quotes doubled),
// all of them required, so nothing the user types is taken as query syntax (NEAR, *, -, :,
// parentheses). Words with no letter or digit are left out; empty when nothing is left.
std::string HistoryMatchQuery(std::string_view words);

// A base name for a saved history proposed from a title that comes from another user:
// separators, control bytes and leading dots dropped; "History" when nothing is left.
std::string SafeSaveBaseName(std::string_view title);

// The chosen file name with ".htm" added when its own name (not its folders) has no dot.
std::string WithHtmSuffix(std::string_view path);

}  // namespace tarnix
