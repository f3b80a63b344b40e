// SPDX-License-Identifier: MIT
// Event-sound playback (wave files). The real player (EffectSoundPlayer.h, windows side)
// uses QSoundEffect. UI thread only.
#pragma once

#include <QString>
#include <memory>

namespace tarnix {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Stops what is playing and plays the file.
    virtual void Play(const QString& path) = 0;
    virtual void Stop() = 0;
};

}  // namespace tarnix
