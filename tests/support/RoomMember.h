// SPDX-License-Identifier: MIT
// A room member as the server lists it (ChatOnLine) without marks: an ordinary user with all
// rights, no hand, no microphone, no video, user ID "id-" and the nickname. Tests change the
// fields they are about.
#pragma once

#include <string>

#include "protocol/commands/Commands.h"

namespace tarnix::test {

inline cmd::ChatOnLine PlainMember(const std::string& nick, const std::string& room) {
    return {.nickname = nick,
            .room = room,
            .owner = "0",
            .type = "0",
            .restrictions = "0000",
            .hand = "0",
            .mic = "0",
            .color = "0",
            .invisible = "0",
            .video = "0",
            .userId = "id-" + nick};
}

}  // namespace tarnix::test
