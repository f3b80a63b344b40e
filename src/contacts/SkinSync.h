// SPDX-License-Identifier: MIT
// Puts TDM's current theme, font and looks folder on the skin library before a contact window
// draws (TDM::ApplyThemeEverywhere does the same for every open window on a change).
#pragma once

namespace tarnix {

void SyncSkinWithDM();

}  // namespace tarnix
