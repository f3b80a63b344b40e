// SPDX-License-Identifier: MIT
// Test twin of the sound player.
#pragma once

#include <QString>
#include <vector>

#include "platform/SoundPlayer.h"

namespace tarnix {

// Test twin: remembers what it was asked to play.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void Play(const QString& path) override { played.push_back(path); }
    void Stop() override {}
    std::vector<QString> played;
};

}  // namespace tarnix
