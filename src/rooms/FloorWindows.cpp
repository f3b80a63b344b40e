// SPDX-License-Identifier: MIT
#include "rooms/FloorWindows.h"

#include "rooms/Chat.h"

namespace tarnix {

// Every method here looks up the chat form for the window name and forwards the call to it. An
// unknown window name makes the call do nothing, so events for a closed room window are dropped
// silently.
void FloorWindows::ToggleHand(const QString& window, const std::string& nickname) {
    if (TChatForm* form = FindChatForm(window)) form->ToggleHand(nickname);
}

void FloorWindows::ClearHands(const QString& window) {
    if (TChatForm* form = FindChatForm(window)) form->ClearHands();
}

void FloorWindows::GrantMic(const QString& window, const std::string& nickname) {
    if (TChatForm* form = FindChatForm(window)) form->GrantMic(nickname);
}

void FloorWindows::RevokeMic(const QString& window, const std::string& nickname) {
    if (TChatForm* form = FindChatForm(window)) form->RevokeMic(nickname);
}

void FloorWindows::SetVoiceType(const QString& window, const std::string& type) {
    if (TChatForm* form = FindChatForm(window)) form->SetVoiceType(type);
}

void FloorWindows::SetMemberRights(const QString& window, const std::string& nickname,
                                   const std::string& rights) {
    if (TChatForm* form = FindChatForm(window)) form->SetMemberRights(nickname, rights);
}

// ClearView follows the same lookup, leaving the member list and floor handling to the form
// itself.
void FloorWindows::ClearView(const QString& window) {
    if (TChatForm* form = FindChatForm(window)) form->ClearView();
}

}  // namespace tarnix
