// SPDX-License-Identifier: MIT
// Keeps the skin library on TDM's theme: takes the current theme and font now, and again
// each time TDM announces a theme change (then every open themed window recolours itself).
#pragma once

namespace tarnix {

void SyncSkinWithDM();

}  // namespace tarnix
