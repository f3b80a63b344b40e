// SPDX-License-Identifier: MIT
#include "rooms/MemberRow.h"

#include "protocol/pub.h"
#include "rooms/RoomDirectory.h"

namespace tarnix {

// Each flag is set only by the exact string "1"; any other value, empty included, leaves it false.
MemberRow MemberFromChatOnLine(const cmd::ChatOnLine& command) {
    MemberRow member;
    member.userId = command.userId;
    member.nickname = command.nickname;
    member.userType = command.type;
    member.rights = command.restrictions;
    member.owner = command.owner == "1";
    member.hasMic = command.mic == "1";
    member.handRaised = command.hand == "1";
    member.videoOn = command.video == "1";
    member.invisible = command.invisible == "1";
    member.color = static_cast<WinColor>(SafeStrToInt(command.color));
    return member;
}

MemberRow MemberFromJoin(const cmd::RJoinRoom& command, std::string_view ownName) {
    MemberRow member;
    member.userId = command.userId;
    // The nickname comes from the caller's own name, not from the command. Mic, hand, video and
    // invisible stay false.
    member.nickname = std::string(ownName);
    member.userType = command.type;
    member.rights = command.restrictions;
    member.owner = command.owner == "1";
    member.color = static_cast<WinColor>(SafeStrToInt(command.color));
    return member;
}

bool IsOrdinaryMember(const MemberRow& member) {
    return !member.hasMic && !member.handRaised && !IsModeratorType(member.userType) &&
           !member.owner;
}

MemberMarks MarksOf(const MemberRow& member) {
    using M = MemberMarks;
    M marks;
    // Text shows as off when any one of the first three restrictions is set.
    if (member.NoText() || member.NoVideo() || member.NoVoice()) marks.text = M::Text::Off;
    if (member.NoVideo()) {
        marks.video = M::Video::Off;
    } else if (member.videoOn) {
        marks.video = M::Video::On;
    }
    // The voice mark starts after the text mark alone (9) or after the video mark too (18).
    const int p = marks.video == M::Video::None ? 9 : 18;
    int next = p;
    if (member.NoVoice()) {
        marks.voice = M::Voice::Off;
        next = p + 10;
    } else if (member.hasMic) {
        marks.voice = member.speaking ? M::Voice::Speaking : M::Voice::On;
        // The speaking mark is 16 pixels wide and the others 10. With video on and speaking: p 18,
        // next 34, name at 35. With no marks the name stays at 10.
        next = p + (member.speaking ? 16 : 10);
    } else if (member.handRaised) {
        marks.voice = M::Voice::Hand;
        next = p + 10;
    }
    marks.voiceX = p;
    marks.nameX = next + 1;
    return marks;
}

MemberNameLook NameLookOf(const MemberRow& member) {
    MemberNameLook look;
    const std::string& type = member.userType;
    if (type == "0" || type.empty()) {
        look.color = member.color;
        look.at = member.owner;
    } else if (type == "1") {
        // A colour of 0 gives this type blue.
        look.color = member.color > 0 ? member.color : RgbColor(0, 0, 255);
        look.at = member.owner;
    } else if (type == "2") {
        look.color = RgbColor(255, 117, 0);
        look.at = true;
    } else if (type == "3") {
        look.color = RgbColor(255, 0, 0);
        look.at = true;
    } else {
        // For any other type the name is not drawn.
        look.drawn = false;
    }
    return look;
}

}  // namespace tarnix
