// SPDX-License-Identifier: MIT
// The room and video windows behind the video handlers' VideoUi. UI thread only.
#pragma once

#include "dispatch/VideoUi.h"

namespace tarnix {

class VideoWindows final : public VideoUi {
public:
    void PublisherOn(const QString& window, const std::string& nickname) override;
    void PublisherOff(const QString& window, const std::string& nickname) override;
    void CloseVideoWindow(const std::string& nickname) override;
};

}  // namespace tarnix
