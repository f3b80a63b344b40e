// SPDX-License-Identifier: MIT
#include "protocol/KeyPool.h"

namespace tarnix {

KeyPool::KeyPool(int size, int refreshEvery)
    : refreshEvery_(refreshEvery < 1 ? 1 : refreshEvery), rng_(std::random_device{}()) {
    // Clamped to at least one key, so keys_.size() in Wrap's modulo is never zero.
    if (size < 1) size = 1;
    keys_.reserve(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) keys_.push_back(EnvelopeKey::Random());
}

std::string KeyPool::Wrap(std::string_view text, const EnvelopeConstants& constants) {
    // Every refreshEvery-th wrap renews one key in round-robin order: 4 keys with refreshEvery 100
    // renew each key every 400 wraps.
    if (++sinceRefresh_ >= refreshEvery_) {
        sinceRefresh_ = 0;
        keys_[nextRefresh_].Renew();
        nextRefresh_ = (nextRefresh_ + 1) % keys_.size();
    }
    return WrapEnvelope(text, keys_[rng_() % keys_.size()], constants);
}

}  // namespace tarnix
