// SPDX-License-Identifier: MIT
// Signed 16-bit little-endian PCM in fixed-size blocks: capture delivers whatever the device
// hands over, voice packets and playback halves want whole blocks.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnix {

class PcmReblocker {
public:
    explicit PcmReblocker(std::size_t blockBytes) : blockBytes_(blockBytes) {}

    void Push(std::string_view bytes) { pending_.append(bytes); }
    // Takes the oldest whole block out; false while less than a block is queued.
    bool Pop(std::string& block);
    std::size_t Pending() const { return pending_.size() - taken_; }
    std::size_t BlockBytes() const { return blockBytes_; }
    void Clear();

private:
    std::size_t blockBytes_;
    std::string pending_;
    std::size_t taken_ = 0;  // bytes at the front already popped; compacted lazily
};

// The largest magnitude of the samples, 0...32768 (a level meter's reading).
int PeakLevel(std::string_view pcm);

}  // namespace tarnix
