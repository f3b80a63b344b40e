// SPDX-License-Identifier: MIT
// Noise suppression and echo cancellation of the microphone signal (SpeexDSP), the speaker's
// own choices: what goes on the wire is still plain PCM blocks. The canceller learns the path
// from the loudspeaker to the microphone from what we play (Played, the player's output
// blocks, silence included) and takes it out of what we capture. With both off, captured
// bytes pass unchanged. Played is called on the UI thread, Process on the capture thread,
// the switches from anywhere.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

struct SpeexEchoState_;
struct SpeexPreprocessState_;

namespace tarnix {

class VoiceProcessing {
public:
    // 28000 Hz: a frame of 320 samples (11.4 ms, ten to a voice block); the canceller's tail
    // of 0.5 s covers the device buffers between handing a block over and hearing it.
    static constexpr int DefaultFrameSamples = 320;
    static constexpr int DefaultTailMs = 500;

    explicit VoiceProcessing(int sampleRate = 28000, int frameSamples = DefaultFrameSamples,
                             int tailMs = DefaultTailMs);
    ~VoiceProcessing();
    VoiceProcessing(const VoiceProcessing&) = delete;
    VoiceProcessing& operator=(const VoiceProcessing&) = delete;

    // Switching a part on starts it afresh.
    void SetNoiseSuppression(bool on);
    void SetEchoCancellation(bool on);
    bool NoiseSuppression() const;
    bool EchoCancellation() const;

    // Signed 16-bit little-endian mono as the loudspeaker gets it. Kept only while the
    // canceller is on; at most a few blocks are held, the oldest go first.
    void Played(const char* pcm, std::size_t bytes);
    // One captured block in place; whole frames only (a tail shorter than a frame, and any
    // odd byte, pass as they are).
    void Process(char* pcm, std::size_t bytes);

private:
    void Rebuild();  // mutex_ held
    void ProcessFrame(std::int16_t* frame);

    const int sampleRate_;
    const int frameSamples_;
    const int tailSamples_;
    mutable std::mutex mutex_;  // the states and switches
    SpeexEchoState_* echo_ = nullptr;
    SpeexPreprocessState_* preprocess_ = nullptr;
    bool noise_ = false;
    bool cancel_ = false;
    std::vector<std::int16_t> near_, far_, out_;
    std::mutex farMutex_;  // what was played and not yet paired with a captured frame
    std::deque<std::int16_t> played_;
    // The canceller is on: the UI thread's Played does not wait for a block in processing.
    std::atomic<bool> feeding_{false};
};

}  // namespace tarnix
