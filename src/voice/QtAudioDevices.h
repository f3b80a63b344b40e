// SPDX-License-Identifier: MIT
// The sound devices on Qt Multimedia: QAudioSink in pull mode with a two-block buffer, and
// QAudioSource in push mode on a capture thread of its own (highest priority) that cuts
// blocks and runs the filter before handing them to the UI thread. Devices are looked up
// only when asked for, so creating this object costs nothing.
#pragma once

#include "voice/AudioDevices.h"

namespace tarnix {

class QtAudioDevices final : public AudioDevices {
public:
    std::unique_ptr<AudioOutput> CreateOutput(const PcmFormat& format, int blockBytes) override;
    std::unique_ptr<AudioInput> CreateInput(const PcmFormat& format, int blockBytes) override;
    bool FullDuplex(const PcmFormat& format) override;
};

}  // namespace tarnix
