// SPDX-License-Identifier: MIT
// Whether the desktop shows tray icons. Where it does not (GNOME by default), a window
// hidden "to the tray" could never be brought back, so the windows ask here first. Tests
// set the answer. UI thread only.
#pragma once

#include <optional>

namespace tarnix {

bool SystemTrayAvailable();
// Forces the answer; std::nullopt asks the desktop again.
void SetSystemTrayAvailable(std::optional<bool> available);

}  // namespace tarnix
