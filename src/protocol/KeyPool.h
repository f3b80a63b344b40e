// SPDX-License-Identifier: MIT
// Outgoing envelopes draw their key from a pool of keys scheduled in advance: the
// Blowfish key schedule costs about as much as enciphering 4 KB, and paying it for every
// frame sent would double a busy sender's work per message. One pooled key is replaced by
// a fresh one every refreshEvery wraps, so a key's lifetime stays short. tarnixd keeps a
// pool of several keys; a client keeps one, which also spares tarnixd the schedule when it
// reads that client (see UnwrapKeyCache).
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Envelope.h"

namespace tarnix {

class KeyPool {
public:
    KeyPool(int size, int refreshEvery);

    // A complete frame (marker, length, envelope) around text; empty when too large.
    std::string Wrap(std::string_view text, const EnvelopeConstants& constants);

private:
    std::vector<EnvelopeKey> keys_;
    int refreshEvery_;
    int sinceRefresh_ = 0;
    std::size_t nextRefresh_ = 0;
    std::mt19937_64 rng_;
};

}  // namespace tarnix
