// SPDX-License-Identifier: MIT
// TDSVoiceClient: the room's loudspeaker path. Decoded voice is queued in PendingPcm; once
// ten blocks (64000 bytes, about 1.14 s) are queued, playback starts and the device pulls
// one block per half of its two-block buffer. A half that comes due with less than a block
// queued plays silence (never the previous block again). The queue is capped: past the
// start threshold plus two blocks its oldest blocks are dropped down to the threshold, so a
// stall on the network cannot add latency for good. Without an output device every
// operation does nothing. UI thread only (low latency starts on a timer of that thread).
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <chrono>
#include <functional>
#include <memory>

#include "voice/AudioDevices.h"

class QTimer;

namespace tarnix {

class TDSVoiceClient {
public:
    static constexpr int StartBlocks = 10;
    // The low-latency start: two blocks, growing by one per underrun up to StartBlocks.
    static constexpr int LowLatencyStartBlocks = 2;

    // output may be null (no device).
    explicit TDSVoiceClient(std::unique_ptr<AudioOutput> output, int blockSize = VoiceBlockBytes);
    ~TDSVoiceClient();
    TDSVoiceClient(const TDSVoiceClient&) = delete;
    TDSVoiceClient& operator=(const TDSVoiceClient&) = delete;

    bool HasOutput() const { return output_ != nullptr; }
    int BlockSize() const { return blockSize_; }

    // Appends decoded PCM; starts playback when the threshold is reached while idle.
    void AddPcm(QByteArrayView pcm);
    bool IsPlaying() const;
    // False without a device or when it cannot start.
    bool StartPlayback();
    // Stops the device; the queue stays (the caller empties it, ClearPendingPcm).
    void StopPlayback();

    const QByteArray& PendingPcm() const { return pending_; }
    void ClearPendingPcm() { pending_.clear(); }

    // Bytes that must be queued before playback starts.
    int StartThreshold() const { return startBlocks_ * blockSize_; }
    // Listener's choice, off by default: start half a block after the second block arrived
    // (StartDelay); each time the queue runs dry in the middle of speech, go silent until one
    // block more than before is buffered, the half playing counted (up to ten). A dry spell
    // longer than ten blocks is a pause, not the network, and does not count.
    void SetLowLatency(bool on);
    bool LowLatency() const { return lowLatency_; }
    // Blocks arrive one per block time. Started the moment one arrives, the device would pull
    // each next block just as it arrives, and any block a little late would leave a half
    // silent (a block of latency for the rest of the speech). Started half a block later,
    // every block arrives half a block before it is pulled.
    std::chrono::milliseconds StartDelay() const;
    // Times the queue ran dry while playing (a half came due with less than a block).
    int Underruns() const { return underruns_; }

    // Sees every block handed to the device, silence included, as it is handed over (the
    // microphone's echo canceller learns from it).
    using PlayedTap = std::function<void(const char* block, int bytes)>;
    void SetPlayedTap(PlayedTap tap) { playedTap_ = std::move(tap); }

    // Playback volume in percent (the room's MMMixerSlider3).
    void SetVolume(int percent);
    int Volume() const;

private:
    void FillHalf(char* half, int bytes);
    void DropToThreshold();
    void StartWhenDue();

    std::unique_ptr<AudioOutput> output_;
    int blockSize_;
    QByteArray pending_;
    int startBlocks_ = StartBlocks;
    bool lowLatency_ = false;
    bool refilling_ = false;  // low latency: after an underrun, silent until refilled
    bool lastHalfAudio_ = false;
    bool grown_ = false;  // the last underrun raised the threshold; a long pause undoes it
    int silentHalves_ = 0;
    int underruns_ = 0;
    PlayedTap playedTap_;
    std::unique_ptr<QTimer> startTimer_;  // low latency: the delayed start
};

}  // namespace tarnix
