// SPDX-License-Identifier: MIT
// Floor control and restrictions as one room window applies them to its member list: the
// hands, the microphone, the voice type, the talk button's floor states and the commands the
// client sends by itself (the auto-voice take-over, the talk button's stop when the
// microphone goes to someone else). The server decides; these rules follow what it tells.
// No widget: the window keeps a FloorState, runs an operation and then shows the state and
// sends what the step says. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnix {

class MemberModel;

// What the floor rules read and change of one room window.
struct FloorState {
    std::string ownName{}, room{}, group{};
    std::string voiceType{};   // "1" free, "2" admin controlled, "3" auto; empty until told
    bool talkEnabled = false;  // the talk button: MicImg when enabled, MicDisImg when not
    bool sending = false;      // the talk button's hint is "Stop": own voice goes out
    bool ownMicHeld = false;   // the data module's OwnMicHeld, shared by all room windows
};

// What the window does after an operation, besides showing the new state.
struct FloorStep {
    std::string send{};          // commands, one transmission; empty: nothing
    bool captureStarts = false;  // the talk button started sending
    bool captureStops = false;   // the talk button's stop ran
    bool operator==(const FloorStep&) const = default;
};

// Where a row goes when it rejoins the hand queue: the insertion row (counted with the
// moving row still in the list) after the raised hands.
int HandPosition(const MemberModel& members);
// Moves a member to an insertion row such as HandPosition's. False when not listed.
bool MoveToPosition(MemberModel& members, std::string_view nickname, int position);

// SetHand for nickname: the hand flips. In auto voice the own echo with nobody waiting and
// the floor free becomes the take-over (SetMic), without a hand shown.
FloorStep ToggleHand(MemberModel& members, FloorState& floor, std::string_view nickname);
// RemoveAllHand: every hand down, no row moves.
void ClearHands(MemberModel& members);
// SetMic: nickname holds the microphone; anyone else sending stops.
FloorStep GrantMic(MemberModel& members, FloorState& floor, std::string_view nickname);
// DelMic: nickname gave the microphone up; in auto voice the first hand, when it is the
// own user, takes it.
FloorStep RevokeMic(MemberModel& members, FloorState& floor, std::string_view nickname);

// The captions a voice type gives: the "Voice type" menu item and the line above the
// member tree (no line: the line stays as it was).
struct VoiceTypeLook {
    std::string itemCaption{};
    std::optional<std::string> line{};
};
// SetVoiceType for the window's room; nullopt (and nothing changed) for an unknown type.
std::optional<VoiceTypeLook> SetVoiceType(const MemberModel& members, FloorState& floor,
                                          std::string_view type);
// The caption of the "Voice type" item for a type picked from its submenu.
std::string VoiceTypeItemCaption(std::string_view type);

// The talk button pressed: stops when sending, else starts (SetMic + MicON unless auto
// voice) when the own user may talk.
FloorStep TalkButtonAction(FloorState& floor, bool mayTalk);
// The talk button's stop: DelMic for the own user; disabled afterwards in voice types 2, 3.
FloorStep TalkStop(FloorState& floor);

// ---- restrictions

// The member's rights with one position (0 no text, 1 no video, 2 no voice) set or cleared;
// a character other than "1" or "0", or a missing one, counts as "0".
std::string RightsWith(std::string_view rights, int position, bool on);
// A moderator's double-click: everything on, or everything off when not-all is on already.
std::string ToggledAllRights(std::string_view rights);
// SetRDot for one window's list: the member's rights change; a hand raised under a new
// text, video or voice restriction goes down (and back in line when other hands wait).
// False when the member is not known.
bool SetMemberRights(MemberModel& members, std::string_view nickname, std::string_view rights);

}  // namespace tarnix
