// SPDX-License-Identifier: MIT
// Floor control and moderation as their handlers see the room windows: each window named
// by its component name ("chat..."). A window not open ignores the call. Closing a window
// and its box go through RoomsUi and Dialogs. Implemented on the windows side. UI thread
// only.
#pragma once

#include <QString>
#include <string>

namespace tarnix {

class FloorUi {
public:
    virtual ~FloorUi() = default;

    // SetHand, RemoveAllHand, SetMic, DelMic, SetVoiceType: the window applies the floor
    // rules to its members and talk button, and sends what they ask.
    virtual void ToggleHand(const QString& window, const std::string& nickname) = 0;
    virtual void ClearHands(const QString& window) = 0;
    virtual void GrantMic(const QString& window, const std::string& nickname) = 0;
    virtual void RevokeMic(const QString& window, const std::string& nickname) = 0;
    virtual void SetVoiceType(const QString& window, const std::string& type) = 0;
    // SetRDot: the member's rights; for the own user (the data module's OwnRDot is set
    // already) the window's sending, hand, talk and media follow them.
    virtual void SetMemberRights(const QString& window, const std::string& nickname,
                                 const std::string& rights) = 0;
    // ClearChat: the room's text is emptied.
    virtual void ClearView(const QString& window) = 0;
};

}  // namespace tarnix
