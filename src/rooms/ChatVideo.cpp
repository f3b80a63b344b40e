// SPDX-License-Identifier: MIT
// The room window's own video: the capture control, publishing frames to the video relay
// and the relay connection of the media room.
#include "rooms/Chat.h"

namespace tarnix {

void TChatForm::BuildPublishControls(QWidget* /*mediaPanel*/) {}

void TChatForm::StartVideo() {}

bool TChatForm::VideoConnected() const { return false; }

void TChatForm::WriteVideo(std::string_view /*bytes*/) {}

bool TChatForm::PublishingVideo() const { return false; }

void TChatForm::ApplyVideoRestrictions(bool /*noVideo*/, bool /*notAll*/) {}

void TChatForm::StopVideo() {}

}  // namespace tarnix
