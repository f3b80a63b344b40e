// SPDX-License-Identifier: MIT
// The room window's voice: the voice relay connection of the media room, the talk and
// receive buttons, sending captured blocks and playing what arrives.
#include "rooms/Chat.h"

namespace tarnix {

void TChatForm::BuildVoiceControls(QWidget* /*mediaPanel*/) {}

void TChatForm::StartVoice() {}

}  // namespace tarnix
