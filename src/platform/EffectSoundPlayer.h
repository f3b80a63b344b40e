// SPDX-License-Identifier: MIT
// The event-sound player over QSoundEffect; silent when the machine has no output device.
#pragma once

#include <memory>

#include "platform/SoundPlayer.h"

namespace tarnix {

std::unique_ptr<SoundPlayer> CreateSoundPlayer();

}  // namespace tarnix
