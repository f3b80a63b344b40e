// SPDX-License-Identifier: MIT
#include "voice/PcmBlocks.h"

#include <cstdint>
#include <cstdlib>

namespace tarnix {

bool PcmReblocker::Pop(std::string& block) {
    // A zero block size never yields a block.
    if (blockBytes_ == 0 || Pending() < blockBytes_) return false;
    block.assign(pending_, taken_, blockBytes_);
    taken_ += blockBytes_;
    // Compact once the consumed front outweighs what is left, so pushes stay amortised O(1).
    if (taken_ >= pending_.size() - taken_) {
        pending_.erase(0, taken_);
        taken_ = 0;
    }
    return true;
}

void PcmReblocker::Clear() {
    pending_.clear();
    taken_ = 0;
}

int PeakLevel(std::string_view pcm) {
    int peak = 0;
    // Pairs are read little-endian; a trailing odd byte is ignored.
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[i]) |
                                                 (static_cast<std::uint8_t>(pcm[i + 1]) << 8));
        // Taken as int, so -32768 gives 32768.
        const int m = std::abs(static_cast<int>(s));
        if (m > peak) peak = m;
    }
    return peak;
}

}  // namespace tarnix
