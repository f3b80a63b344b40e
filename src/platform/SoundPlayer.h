// SPDX-License-Identifier: MIT
// Event-sound playback (wave files). The real player (EffectSoundPlayer.h, windows side)
// uses QSoundEffect. UI thread only.
#pragma once

#include <QString>
#include <memory>
#include <vector>

namespace tarnix {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Stops what is playing and plays the file.
    virtual void Play(const QString& path) = 0;
    virtual void Stop() = 0;
};

// Test twin: remembers what it was asked to play.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void Play(const QString& path) override { played.push_back(path); }
    void Stop() override {}
    std::vector<QString> played;
};

}  // namespace tarnix
