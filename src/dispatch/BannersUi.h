// SPDX-License-Identifier: MIT
// The room windows' banners as the Banner handler sees them: a window is named by its
// component name, the one its GetBanner carried. Calls for a window that is not open do
// nothing. Implemented on the windows side. UI thread only.
#pragma once

#include <QString>

#include "protocol/commands/RoomCommands.h"

namespace tarnix {

class BannersUi {
public:
    virtual ~BannersUi() = default;

    // The next banner for the window: its key, picture, click address, interval, ID.
    virtual void PresentBanner(const QString& window, const cmd::Banner& banner) = 0;
};

}  // namespace tarnix
