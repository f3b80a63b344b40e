// SPDX-License-Identifier: MIT
#include "platform/EffectSoundPlayer.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace tarnix {
namespace {

class EffectSoundPlayer final : public SoundPlayer {
public:
    void Play(const QString& path) override {
        // Without an output device QSoundEffect only complains; stay silent instead.
        if (QMediaDevices::audioOutputs().isEmpty()) return;
        // Built on the first Play rather than in a constructor, so nothing is created while no
        // sound is ever played.
        if (!effect_) effect_ = std::make_unique<QSoundEffect>();
        // Stopping before the source changes makes a new sound cut off one still playing instead
        // of overlapping it.
        effect_->stop();
        effect_->setSource(QUrl::fromLocalFile(path));
        effect_->play();
    }
    void Stop() override {
        if (effect_) effect_->stop();
    }

private:
    std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace

std::unique_ptr<SoundPlayer> CreateSoundPlayer() { return std::make_unique<EffectSoundPlayer>(); }

}  // namespace tarnix
