// SPDX-License-Identifier: MIT
// Outgoing envelopes draw their key from a pool of keys scheduled in advance: the
// Blowfish key schedule costs about as much as enciphering 4 KB, and paying it for every
// frame sent would double the server's work per relayed message. One pooled key is
// replaced by a fresh one every refreshEvery wraps, so a key's lifetime stays short.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Envelope.h"

namespace tarnix::server {

class KeyPool {
public:
    KeyPool(int size, int refreshEvery, EnvelopeConstants constants);

    // A complete frame (marker, length, envelope) around text; empty when too large.
    std::string Wrap(std::string_view text);
    const EnvelopeConstants& Constants() const { return constants_; }

private:
    std::vector<EnvelopeKey> keys_;
    EnvelopeConstants constants_;
    int refreshEvery_;
    int sinceRefresh_ = 0;
    std::size_t nextRefresh_ = 0;
    std::mt19937_64 rng_;
};

}  // namespace tarnix::server
