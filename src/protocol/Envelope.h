// SPDX-License-Identifier: MIT
// The envelope around every transmission: a fresh Blowfish key per message, the key
// and ciphertext length behind a per-message scramble, and the 0xB1 frame header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "protocol/cipher/BlowfishCipher.h"

namespace tarnix {

inline constexpr char FrameMarker = '\xB1';
inline constexpr std::size_t FrameHeaderSize = 8;
inline constexpr std::size_t MaxEnvelopeSize = 9999999;

// Protocol constants shared by both ends. Defaults are documented in docs/PROTOCOL.md;
// both ends may override them from their settings.
struct EnvelopeConstants {
    int headerAddend;
    int scrambleAddend;
    int offsetMin;  // per-message offset k is drawn uniformly from offsetMin..offsetMax
    int offsetMax;
};
EnvelopeConstants DefaultEnvelopeConstants();

// A key already scheduled: the 16-digit key text and the cipher made from it.
// A sender that reuses a pool of these saves the key schedule per message.
struct EnvelopeKey {
    std::string keyText;  // 16 decimal digits
    TBlowfishCipher cipher;
    static EnvelopeKey Random();
    // A fresh random key in place of this one, scheduled where the old one was.
    void Renew();
    // A text that is not 16 decimal digits, or is all zeros (which no receiver accepts),
    // gives a random key instead.
    static EnvelopeKey FromText(std::string_view keyText16);
};

// Wraps command text into a complete frame (marker, 7 digits, envelope). Empty when the
// envelope would not fit the seven frame digits (text of about 10 MB).
std::string WrapEnvelope(std::string_view text,
                         const EnvelopeConstants& constants = DefaultEnvelopeConstants());
// Same with a given scheduled key (the offset k is still drawn fresh).
std::string WrapEnvelope(std::string_view text, const EnvelopeKey& key,
                         const EnvelopeConstants& constants = DefaultEnvelopeConstants());

// What one connection's reader keeps between frames so that a peer sending under the
// same key again is read without scheduling that key again (a client wraps under one key
// for a while, see KeyPool). It holds a scheduled cipher only once its peer has repeated
// a key: a peer drawing a fresh key for every envelope costs the reader eight bytes.
class UnwrapKeyCache {
public:
    // The cipher for the key number, scheduled only when it differs from the last one.
    const TBlowfishCipher& CipherFor(std::uint64_t keyNumber);

private:
    std::uint64_t lastKey_ = 0;                // the key of the last envelope read (0: none yet)
    std::unique_ptr<TBlowfishCipher> cipher_;  // scheduled for lastKey_ when set
};

// Unwraps a frame body (one or more envelopes back to back, or the short form) into
// command text. Total: damaged input yields what was decoded before the damage. With a
// cache, a key repeated from the connection's last envelope is not scheduled again.
std::string UnwrapEnvelope(std::string_view body,
                           const EnvelopeConstants& constants = DefaultEnvelopeConstants(),
                           UnwrapKeyCache* keys = nullptr);

// What a receiver does with one frame body: bodies of 3 bytes or fewer are command
// text as they stand, longer ones are unwrapped.
std::string DecodeFrameBody(std::string_view body,
                            const EnvelopeConstants& constants = DefaultEnvelopeConstants(),
                            UnwrapKeyCache* keys = nullptr);

}  // namespace tarnix
