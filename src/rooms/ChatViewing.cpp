// SPDX-License-Identifier: MIT
// Watching others' video in the room window: the three viewer slots and the video windows.
#include "rooms/Chat.h"

namespace tarnix {

void TChatForm::BuildViewerControls(QWidget* /*videoColumn*/) {}

void TChatForm::ClearVideoSlots() {}

void TChatForm::ShowVideoPayload(std::string_view /*payload*/) {}

}  // namespace tarnix
