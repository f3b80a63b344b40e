// SPDX-License-Identifier: MIT
// The microphone path: WaveIn (an AudioInput) -> noise suppression and echo cancellation
// (off until chosen) -> Reverb (the echo effect, off until switched
// on) -> INConnector (gain and the level meter) -> DSPIn (BlockReady). The effect, the gain
// and the level run on the capture thread; each finished block reaches the UI thread, where
// the voice sender encodes it and writes the socket. Settings may change at any time from
// the UI thread. Owned and called on the UI thread.
#pragma once

#include <QByteArray>
#include <QObject>
#include <atomic>
#include <memory>
#include <mutex>

#include "voice/AudioDevices.h"
#include "voice/EchoEffect.h"
#include "voice/VoiceProcessing.h"

namespace tarnix {

class VoiceCapture : public QObject {
    Q_OBJECT

public:
    // Gain 16384 leaves the samples as they are (the Echo Setup window's volume wheel).
    static constexpr int UnityGain = 16384;
    static constexpr int MaxGain = 32768;

    // waveIn may be null: no input device.
    explicit VoiceCapture(std::unique_ptr<AudioInput> waveIn, PcmFormat format = VoiceFormat,
                          QObject* parent = nullptr);
    ~VoiceCapture() override;

    // False when the machine has no input device (the room disables its talk button).
    bool Available() const { return waveIn_ != nullptr; }
    QString DeviceName() const;
    bool Start();
    void Stop();
    bool Running() const;

    // Reverb: the preset to run and whether it is on.
    void LoadReverb(const EchoPreset& preset);
    void SetReverbEnabled(bool on);
    bool ReverbEnabled() const;
    EchoPreset Reverb() const;
    // True when the effect clipped a sample since the last call.
    bool TakeOverflow();

    // Noise suppression and echo cancellation, first on each block; the player feeds the
    // canceller what it plays (Processing().Played).
    VoiceProcessing& Processing() { return processing_; }

    // Digital gain applied before the effect, 0...MaxGain.
    void SetGain(int gain);
    int Gain() const { return gain_.load(); }
    // Device capture volume in percent (the room's MMMixerSlider1).
    void SetVolume(int percent);
    int Volume() const;
    // The last block's peak, 0...32768 (the room's MMLevel2).
    int Level() const { return level_.load(); }

signals:
    // DSPIn's OnBufferReady: one block, on the UI thread.
    void BlockReady(const QByteArray& block);
    void LevelChanged(int level);

private:
    void Filter(QByteArray& block);  // capture thread

    std::unique_ptr<AudioInput> waveIn_;
    PcmFormat format_;
    VoiceProcessing processing_;
    mutable std::mutex mutex_;  // guards reverb_, reverbOn_, overflow_
    EchoEffect reverb_;
    bool reverbOn_ = false;
    bool overflow_ = false;
    std::atomic<int> gain_{UnityGain};
    std::atomic<int> level_{0};
};

}  // namespace tarnix
