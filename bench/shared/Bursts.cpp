// SPDX-License-Identifier: MIT
#include "shared/Bursts.h"

#include "protocol/commands/Commands.h"

namespace tarnix::bench {

// The nickname and the ID both come from i, so each i gives a distinct user: i = 5 gives "user5"
// with ID "100005", and every other field is the same for all users.
std::string OnLineCommand(int i) {
    return cmd::Encode(cmd::OnLine{.nickname = "user" + std::to_string(i),
                                   .country = "840",
                                   .sex = "M",
                                   .age = "30",
                                   .color = "0",
                                   .userId = std::to_string(100000 + i)});
}

// Appends one ChatOnLine per member to a single string. Each flag is chosen by i's residues: i = 0
// holds the microphone, i = 1 to members / 20 raise a hand (1 to 5 for 100 members), and i % 20 ==
// 7 is an owner. For i = 3, type is "2" because i % 50 == 3 is tested before i % 3 == 0.
std::string ChatOnLineBurst(int members, const std::string& room) {
    std::string text;
    for (int i = 0; i < members; ++i) {
        cmd::Append(text, cmd::ChatOnLine{.nickname = "member" + std::to_string(i),
                                          .room = room,
                                          .owner = i % 20 == 7 ? "1" : "0",
                                          .type = i % 50 == 3 ? "2" : (i % 3 == 0 ? "1" : "0"),
                                          .restrictions = i % 40 == 9 ? "1000" : "0000",
                                          .hand = i > 0 && i <= members / 20 ? "1" : "0",
                                          .mic = i == 0 ? "1" : "0",
                                          .color = std::to_string(i * 977 % 16777216),
                                          .invisible = i % 100 == 42 ? "1" : "0",
                                          .video = i % 7 == 0 ? "1" : "0",
                                          .userId = std::to_string(1000 + i)});
    }
    return text;
}

}  // namespace tarnix::bench
