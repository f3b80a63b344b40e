// SPDX-License-Identifier: MIT
#include "video/VideoWindows.h"

#include "rooms/Chat.h"
#include "video/Video.h"

namespace tarnix {

void VideoWindows::PublisherOn(const QString& window, const std::string& nickname) {
    // Each forward finds the room window by name and does nothing if that window is gone.
    if (TChatForm* form = FindChatForm(window)) form->PublisherOn(nickname);
}

void VideoWindows::PublisherOff(const QString& window, const std::string& nickname) {
    if (TChatForm* form = FindChatForm(window)) form->PublisherOff(nickname);
}

void VideoWindows::CloseVideoWindow(const std::string& nickname) {
    // close() runs TVideoForm::closeEvent, which also stops the subscription at the room.
    if (TVideoForm* form = FindVideoForm(nickname)) form->close();
}

}  // namespace tarnix
