// SPDX-License-Identifier: MIT
#include "voice/VoiceCapture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "voice/PcmBlocks.h"

namespace tarnix {

VoiceCapture::VoiceCapture(std::unique_ptr<AudioInput> waveIn, PcmFormat format, QObject* parent)
    : QObject(parent),
      waveIn_(std::move(waveIn)),
      format_(format),
      processing_(format.sampleRate),
      reverb_(format.sampleRate, format.channels) {
    if (waveIn_)
        connect(waveIn_.get(), &AudioInput::BlockReady, this, [this](const QByteArray& block) {
            emit LevelChanged(level_.load());
            emit BlockReady(block);
        });
}

VoiceCapture::~VoiceCapture() { Stop(); }

QString VoiceCapture::DeviceName() const { return waveIn_ ? waveIn_->DeviceName() : QString(); }

bool VoiceCapture::Start() {
    if (!waveIn_) return false;
    if (waveIn_->Active()) return true;
    {
        std::lock_guard lock(mutex_);
        reverb_.Reset();
    }
    return waveIn_->Start([this](QByteArray& block) { Filter(block); });
}

void VoiceCapture::Stop() {
    if (waveIn_) waveIn_->Stop();
    level_ = 0;
}

bool VoiceCapture::Running() const { return waveIn_ && waveIn_->Active(); }

void VoiceCapture::LoadReverb(const EchoPreset& preset) {
    std::lock_guard lock(mutex_);
    reverb_.Load(preset);
}

void VoiceCapture::SetReverbEnabled(bool on) {
    std::lock_guard lock(mutex_);
    if (on && !reverbOn_) reverb_.Reset();
    reverbOn_ = on;
}

bool VoiceCapture::ReverbEnabled() const {
    std::lock_guard lock(mutex_);
    return reverbOn_;
}

EchoPreset VoiceCapture::Reverb() const {
    std::lock_guard lock(mutex_);
    return reverb_.Preset();
}

bool VoiceCapture::TakeOverflow() {
    std::lock_guard lock(mutex_);
    const bool was = overflow_;
    overflow_ = false;
    return was;
}

void VoiceCapture::SetGain(int gain) { gain_ = std::clamp(gain, 0, MaxGain); }

void VoiceCapture::SetVolume(int percent) {
    if (waveIn_) waveIn_->SetVolume(std::clamp(percent, 0, 100) / 100.0);
}

int VoiceCapture::Volume() const {
    return waveIn_ ? static_cast<int>(std::lround(waveIn_->Volume() * 100)) : 0;
}

void VoiceCapture::Filter(QByteArray& block) {
    processing_.Process(block.data(), static_cast<std::size_t>(block.size()));
    const int gain = gain_.load();
    if (gain != UnityGain) {
        char* d = block.data();
        for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
            const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(d[i]) |
                                                     (static_cast<std::uint8_t>(d[i + 1]) << 8));
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(
                std::clamp<std::int64_t>(std::int64_t{s} * gain / UnityGain, -32768, 32767)));
            d[i] = static_cast<char>(v & 0xFF);
            d[i + 1] = static_cast<char>(v >> 8);
        }
    }
    {
        std::lock_guard lock(mutex_);
        if (reverbOn_) {
            reverb_.Process(block.data(), static_cast<std::size_t>(block.size()));
            if (reverb_.TakeOverflow()) overflow_ = true;
        }
    }
    level_ = PeakLevel(std::string_view(block.constData(), static_cast<std::size_t>(block.size())));
}

}  // namespace tarnix
