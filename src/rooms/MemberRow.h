// SPDX-License-Identifier: MIT
// One member of a room as its window's member list keeps it, how a member arrives from
// ChatOnLine or the own RJoinRoom, and how the list draws a member: the marks left of the
// name and the name's colour. Floor control, moderation, voice and video set the flags.
#pragma once

#include <string>
#include <string_view>

#include "protocol/commands/RoomCommands.h"
#include "theme/Theme.h"

namespace tarnix {

// Members have {} so that designated initializers may leave fields out.
struct MemberRow {
    std::string userId{};
    std::string nickname{};  // the whole nickname: the list finds members by it
    std::string userType{};  // "0" Normal, "1" Paid, "2" Moderator, "3" Admin
    std::string rights{};    // restriction string, kept whole
    bool owner = false;
    bool hasMic = false;
    bool videoOn = false;
    bool handRaised = false;
    bool speaking = false;   // voice of the microphone holder is arriving now
    bool invisible = false;  // known to the room window but not listed
    WinColor color = 0;

    // The characters of rights: no text, no video, no voice, not all. A character the string
    // does not reach is off.
    bool NoText() const { return Restricted(0); }
    bool NoVideo() const { return Restricted(1); }
    bool NoVoice() const { return Restricted(2); }
    bool NotAll() const { return Restricted(3); }

private:
    bool Restricted(std::size_t i) const { return rights.size() > i && rights[i] == '1'; }
};

MemberRow MemberFromChatOnLine(const cmd::ChatOnLine& command);
// The own member added to an open window on RJoinRoom: no hand, no microphone, listed,
// no video.
MemberRow MemberFromJoin(const cmd::RJoinRoom& command, std::string_view ownName);

// Neither holding the microphone nor asking for it, not a moderator and not an owner: an
// owner arriving is listed before the first such member.
bool IsOrdinaryMember(const MemberRow& member);

// The marks drawn left of a member's name, and where (x in pixels within the row).
struct MemberMarks {
    enum class Text { On, Off };                         // TextON / TextOff at x 0
    enum class Video { None, On, Off };                  // VideoON / VideoOFF at x 9
    enum class Voice { None, Off, On, Speaking, Hand };  // VoiceOFF, VoiceON, Mic, HandImg
    Text text = Text::On;
    Video video = Video::None;
    Voice voice = Voice::None;
    int voiceX = 9;
    int nameX = 10;
};
MemberMarks MarksOf(const MemberRow& member);

// How the name is written: colour, "@" in front, or not at all for an unknown user type.
struct MemberNameLook {
    bool drawn = true;
    WinColor color = 0;
    bool at = false;
};
MemberNameLook NameLookOf(const MemberRow& member);

}  // namespace tarnix
