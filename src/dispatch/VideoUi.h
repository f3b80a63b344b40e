// SPDX-License-Identifier: MIT
// Who publishes video, as the handlers of VCapON and VCapOFF see the room windows (each
// named by its component name, "chat...") and the video windows. A window not open ignores
// the call. Implemented on the windows side. UI thread only.
#pragma once

#include <QString>
#include <string>

namespace tarnix {

class VideoUi {
public:
    virtual ~VideoUi() = default;

    // VCapON: the member is marked as publishing and offered in the window's viewer
    // choosers that do not list it yet.
    virtual void PublisherOn(const QString& window, const std::string& nickname) = 0;
    // VCapOFF: the member's mark goes, every viewer slot showing it empties, and the
    // choosers no longer offer it.
    virtual void PublisherOff(const QString& window, const std::string& nickname) = 0;
    // VCapOFF: the publisher's video window closes, whichever room window opened it.
    virtual void CloseVideoWindow(const std::string& nickname) = 0;
};

}  // namespace tarnix
