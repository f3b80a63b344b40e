// SPDX-License-Identifier: MIT
#include "voice/VoiceProcessing.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>

namespace tarnix {
namespace {

std::int16_t SampleAt(const char* pcm) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[0]) |
                                     (static_cast<std::uint8_t>(pcm[1]) << 8));
}

void PutSample(char* pcm, std::int16_t sample) {
    const auto v = static_cast<std::uint16_t>(sample);
    pcm[0] = static_cast<char>(v & 0xFF);
    pcm[1] = static_cast<char>(v >> 8);
}

}  // namespace

VoiceProcessing::VoiceProcessing(int sampleRate, int frameSamples, int tailMs)
    : sampleRate_(sampleRate),
      frameSamples_(std::max(1, frameSamples)),
      // Whole frames: the canceller's filter is cut into frame-sized pieces.
      tailSamples_(std::max(1, (sampleRate / 1000 * tailMs + frameSamples_ - 1) / frameSamples_) *
                   frameSamples_),
      near_(static_cast<std::size_t>(frameSamples_)),
      far_(static_cast<std::size_t>(frameSamples_)),
      out_(static_cast<std::size_t>(frameSamples_)) {}

VoiceProcessing::~VoiceProcessing() {
    std::lock_guard lock(mutex_);
    noise_ = cancel_ = false;
    Rebuild();
}

void VoiceProcessing::SetNoiseSuppression(bool on) {
    std::lock_guard lock(mutex_);
    if (on == noise_) return;
    noise_ = on;
    Rebuild();
}

void VoiceProcessing::SetEchoCancellation(bool on) {
    std::lock_guard lock(mutex_);
    if (on == cancel_) return;
    cancel_ = on;
    Rebuild();
    std::lock_guard farLock(farMutex_);
    played_.clear();
    feeding_ = on;
}

bool VoiceProcessing::NoiseSuppression() const {
    std::lock_guard lock(mutex_);
    return noise_;
}

bool VoiceProcessing::EchoCancellation() const {
    std::lock_guard lock(mutex_);
    return cancel_;
}

void VoiceProcessing::Rebuild() {
    if (preprocess_) speex_preprocess_state_destroy(preprocess_);
    if (echo_) speex_echo_state_destroy(echo_);
    preprocess_ = nullptr;
    echo_ = nullptr;
    if (cancel_) {
        echo_ = speex_echo_state_init(frameSamples_, tailSamples_);
        int rate = sampleRate_;
        speex_echo_ctl(echo_, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    }
    if (noise_ || cancel_) {
        preprocess_ = speex_preprocess_state_init(frameSamples_, sampleRate_);
        int denoise = noise_ ? 1 : 0;
        speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
        // With the canceller on, the preprocessor also takes out the echo it left.
        if (echo_) speex_preprocess_ctl(preprocess_, SPEEX_PREPROCESS_SET_ECHO_STATE, echo_);
    }
}

void VoiceProcessing::Played(const char* pcm, std::size_t bytes) {
    if (!feeding_) return;
    std::lock_guard farLock(farMutex_);
    for (std::size_t i = 0; i + 1 < bytes; i += 2) played_.push_back(SampleAt(pcm + i));
    // What was handed to the device long ago and not yet paired would arrive too late to
    // match its echo: a quarter second is more than the device buffers hold.
    const auto most = static_cast<std::size_t>(sampleRate_ / 4);
    if (played_.size() > most)
        played_.erase(played_.begin(),
                      played_.begin() + static_cast<std::ptrdiff_t>(played_.size() - most));
}

void VoiceProcessing::Process(char* pcm, std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (!noise_ && !cancel_) return;
    const std::size_t frameBytes = static_cast<std::size_t>(frameSamples_) * 2;
    for (std::size_t at = 0; at + frameBytes <= bytes; at += frameBytes) {
        for (int i = 0; i < frameSamples_; ++i)
            near_[static_cast<std::size_t>(i)] =
                SampleAt(pcm + at + 2 * static_cast<std::size_t>(i));
        ProcessFrame(near_.data());
        for (int i = 0; i < frameSamples_; ++i)
            PutSample(pcm + at + 2 * static_cast<std::size_t>(i),
                      near_[static_cast<std::size_t>(i)]);
    }
}

void VoiceProcessing::ProcessFrame(std::int16_t* frame) {
    if (echo_) {
        {
            // Nothing played (yet): the loudspeaker was silent.
            std::lock_guard farLock(farMutex_);
            const auto n = static_cast<std::size_t>(frameSamples_);
            if (played_.size() >= n) {
                std::copy_n(played_.begin(), n, far_.begin());
                played_.erase(played_.begin(), played_.begin() + static_cast<std::ptrdiff_t>(n));
            } else {
                std::fill(far_.begin(), far_.end(), std::int16_t{0});
            }
        }
        speex_echo_cancellation(echo_, frame, far_.data(), out_.data());
        std::copy(out_.begin(), out_.end(), frame);
    }
    if (preprocess_) speex_preprocess_run(preprocess_, frame);
}

}  // namespace tarnix
