// SPDX-License-Identifier: MIT
// The presence bursts several benchmarks feed to the client, built once so that the figures
// of one benchmark can be set against another's.
#pragma once

#include <string>

namespace tarnix::bench {

// The OnLine of user i ("user<i>", ID 100000 + i), as tarnixd announces an arrival.
std::string OnLineCommand(int i);

// The answer to GetChatUsers for a room of `members`, in the server's order: the microphone
// holder, the raised hands, then arrivals, among them owners, moderators, members with
// restrictions, invisible members and members with video.
std::string ChatOnLineBurst(int members, const std::string& room = "Lobby");

}  // namespace tarnix::bench
