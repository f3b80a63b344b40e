// SPDX-License-Identifier: MIT
#include "rooms/Floor.h"

#include <algorithm>

#include "protocol/commands/RoomCommands.h"
#include "rooms/MemberModel.h"
#include "rooms/MemberRow.h"

namespace tarnix {
namespace {

// Types "2" and "3" restrict who may talk; "1" is free voice.
bool LimitedVoice(std::string_view type) { return type == "2" || type == "3"; }

std::string OwnSetMic(const FloorState& floor) {
    return cmd::Encode(
        cmd::SetMic{.nickname = floor.ownName, .room = floor.room, .group = floor.group});
}

// Only row 0 is checked, so a row holding the mic anywhere else is not treated as the holder.
const MemberRow* Holder(const MemberModel& members) {
    const MemberRow* first = members.RowAt(0);
    return first && first->hasMic ? first : nullptr;
}

// The first row with a raised hand, in display order; hands wait near the top, so the walk
// is short.
const MemberRow* FirstHand(const MemberModel& members) {
    if (members.HandCount() == 0) return nullptr;
    for (int row = 0; row < members.ListedCount(); ++row)
        if (const MemberRow* m = members.RowAt(row); m->handRaised) return m;
    return nullptr;
}

}  // namespace

// Returns the row just after the first run of raised hands. Example: [holder, handA, handB, C, D]
// gives 3. When that row is the last one, count is returned instead, so [handA, B] gives 2, not 1.
int HandPosition(const MemberModel& members) {
    const int count = members.ListedCount();
    if (members.HandCount() == 0) return count;
    bool passedHand = false;
    for (int row = 0; row < count; ++row) {
        if (members.RowAt(row)->handRaised) {
            passedHand = true;
        } else if (passedHand) {
            return row == count - 1 ? count : row;
        }
    }
    return count;
}

bool MoveToPosition(MemberModel& members, std::string_view nickname, int position) {
    const int from = members.RowOf(nickname);
    if (from < 0) return false;
    // The position counts the moving row still in place. Moving down removes that row first, so
    // from 0 to position 3 lands at index 2.
    return members.MoveMember(nickname, from < position ? position - 1 : position);
}

FloorStep ToggleHand(MemberModel& members, FloorState& floor, std::string_view nickname) {
    const MemberRow* member = members.Find(nickname);
    const bool own = nickname == floor.ownName;
    // Auto-voice take-over: the own user, no hands waiting, own hand not raised and no holder.
    // SetMic is sent and the list is left as it is.
    if (floor.voiceType == "3" && own && members.HandCount() == 0 &&
        !(member && member->handRaised) && !Holder(members)) {
        return {.send = OwnSetMic(floor)};
    }
    if (!member || members.RowOf(nickname) < 0) return {};
    if (member->handRaised) {
        members.SetHandRaised(nickname, false);
        // A lowered hand goes to the end of the list.
        members.MoveMember(nickname, members.ListedCount() - 1);
        return {};
    }
    // A raised hand goes behind the waiting hands, or to row 1 under the holder, or to the top
    // when the floor is free.
    if (members.HandCount() > 0) {
        MoveToPosition(members, nickname, HandPosition(members));
    } else if (Holder(members)) {
        MoveToPosition(members, nickname, 1);
    } else {
        members.MoveMember(nickname, 0);
    }
    members.SetHandRaised(nickname, true);
    return {};
}

void ClearHands(MemberModel& members) {
    // Stops at the last hand: the rest of a large room is not walked.
    for (int row = 0; row < members.ListedCount() && members.HandCount() > 0; ++row) {
        const MemberRow* m = members.RowAt(row);
        if (m->handRaised) members.SetHandRaised(m->nickname, false);
    }
}

FloorStep TalkStop(FloorState& floor) {
    FloorStep step;
    step.send = cmd::Encode(
        cmd::DelMic{.nickname = floor.ownName, .room = floor.room, .group = floor.group});
    // In free voice the button stays enabled after stopping; in limited types it is disabled.
    if (LimitedVoice(floor.voiceType)) floor.talkEnabled = false;
    floor.sending = false;
    step.captureStops = true;
    return step;
}

FloorStep TalkButtonAction(FloorState& floor, bool mayTalk) {
    if (floor.sending) return TalkStop(floor);
    if (!mayTalk) return {};
    FloorStep step;
    // In auto voice, starting sends no command; capture still starts.
    if (floor.voiceType != "3") {
        step.send = OwnSetMic(floor);
        cmd::Append(
            step.send,
            cmd::MicON{.nickname = floor.ownName, .room = floor.room, .group = floor.group});
    }
    floor.sending = true;
    step.captureStarts = true;
    return step;
}

FloorStep GrantMic(MemberModel& members, FloorState& floor, std::string_view nickname) {
    // Any other holder loses the mic first, so at most one row shows it.
    if (const MemberRow* holder = Holder(members); holder && holder->nickname != nickname)
        members.SetMic(std::string(holder->nickname), false);
    FloorStep step;
    // When another user is granted the mic, the own button is disabled and own sending stops with
    // DelMic. When the own user is granted it, the button is enabled and ownMicHeld is set.
    if (nickname != floor.ownName) {
        floor.talkEnabled = false;
        if (floor.sending) step = TalkStop(floor);
    } else {
        floor.talkEnabled = true;
        floor.ownMicHeld = true;
    }
    if (members.Knows(nickname)) {
        members.SetHandRaised(nickname, false);
        members.SetMic(nickname, true);
        members.SetSpeaking(nickname, false);
    }
    return step;
}

FloorStep RevokeMic(MemberModel& members, FloorState& floor, std::string_view nickname) {
    if (members.Knows(nickname)) {
        members.SetMic(nickname, false);
        members.SetHandRaised(nickname, false);
        // The released row rejoins the line after the waiting hands.
        MoveToPosition(members, nickname, HandPosition(members));
    }
    FloorStep step;
    if (nickname != floor.ownName) {
        // When another user releases the mic in auto voice and the own user is the first raised
        // hand, the client claims the mic. In free voice the button is enabled again.
        const MemberRow* first = floor.voiceType == "3" ? FirstHand(members) : nullptr;
        if (first && first->nickname == floor.ownName) {
            step.send = OwnSetMic(floor);
        } else if (floor.voiceType == "1") {
            floor.talkEnabled = true;
        }
        return step;
    }
    if (floor.sending) step = TalkStop(floor);
    // The own release clears ownMicHeld. The button is disabled only in limited types.
    if (floor.ownMicHeld) {
        floor.ownMicHeld = false;
        if (LimitedVoice(floor.voiceType)) floor.talkEnabled = false;
    }
    return step;
}

std::string VoiceTypeItemCaption(std::string_view type) {
    if (type == "1") return "Voice type \"Free voice\"";
    if (type == "2") return "Voice type \"Admin voice\"";
    if (type == "3") return "Voice type \"Auto voice\"";
    return {};
}

std::optional<VoiceTypeLook> SetVoiceType(const MemberModel& members, FloorState& floor,
                                          std::string_view type) {
    // An unknown type returns before anything in floor changes.
    if (type != "1" && !LimitedVoice(type)) return std::nullopt;
    floor.voiceType = std::string(type);
    VoiceTypeLook look{.itemCaption = VoiceTypeItemCaption(type), .line = std::nullopt};
    if (type == "1") {
        // In free voice the button is enabled only when nobody holds the mic.
        floor.talkEnabled = !Holder(members);
        look.line = "Voice type: \"Free voice\"";
    } else if (!floor.ownMicHeld) {
        floor.talkEnabled = false;
        look.line =
            type == "2" ? "Voice type: \"Admin controlled voice\"" : "Voice type: \"Auto voice\"";
    }
    return look;
}

std::string RightsWith(std::string_view rights, int position, bool on) {
    // Example: rights "1x" with position 2 on becomes "1010"; 'x' and the missing characters count
    // as '0'. A position outside 0–3 only normalises the string.
    std::string out(4, '0');
    for (std::size_t i = 0; i < out.size() && i < rights.size(); ++i)
        if (rights[i] == '1') out[i] = '1';
    if (position >= 0 && position < 4) out[static_cast<std::size_t>(position)] = on ? '1' : '0';
    return out;
}

std::string ToggledAllRights(std::string_view rights) {
    // The fourth character being '1' means everything is on. So "1111" gives "0000", while "1110"
    // or a shorter string gives "1111".
    return rights.size() > 3 && rights[3] == '1' ? "0000" : "1111";
}

bool SetMemberRights(MemberModel& members, std::string_view nickname, std::string_view rights) {
    if (!members.SetRights(nickname, rights)) return false;
    const MemberRow* member = members.Find(nickname);
    // Any new text, video or voice restriction lowers a raised hand. The row moves only when other
    // hands still wait; otherwise it stays where it is.
    if (member->handRaised && (member->NoText() || member->NoVideo() || member->NoVoice())) {
        members.SetHandRaised(nickname, false);
        if (members.HandCount() > 0) MoveToPosition(members, nickname, HandPosition(members));
    }
    return true;
}

}  // namespace tarnix
