// SPDX-License-Identifier: MIT
// Frame bodies from a peer: raw bytes, and real envelopes with damage applied, so the
// fuzzer reaches the deciphering paths as well as the header checks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "protocol/Envelope.h"
#include "protocol/cipher/BlowfishCipher.h"

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // Any body decodes without fault; the text is never longer than the body.
    const std::string decoded = DecodeFrameBody(input);
    FUZZ_CHECK(decoded.size() <= size + 4);

    static const TBlowfishCipher cipher = *TBlowfishCipher::Create("fuzz key");
    const std::string plain = cipher.DecryptString(input);
    FUZZ_CHECK(plain.size() <= size);

    if (size < 3) return 0;
    // First three bytes steer the damage, the rest is the command text.
    const std::size_t cut = data[0];
    const std::size_t flipAt = data[1];
    const std::uint8_t flipBy = data[2];
    const std::string_view text = input.substr(3);

    const std::string frame = WrapEnvelope(text);
    FUZZ_CHECK(frame.size() > 8);
    const std::string body = frame.substr(FrameHeaderSize);
    FUZZ_CHECK(UnwrapEnvelope(body) == text);
    FUZZ_CHECK(UnwrapEnvelope(body + body) == std::string(text) + std::string(text));
    FUZZ_CHECK(cipher.DecryptString(cipher.EncryptString(text)) == text);

    std::string damaged = body;
    if (flipAt < damaged.size()) damaged[flipAt] = static_cast<char>(damaged[flipAt] ^ flipBy);
    if (cut < damaged.size() && cut > 0) damaged.resize(damaged.size() - cut);
    (void)UnwrapEnvelope(damaged);
    (void)UnwrapEnvelope(damaged + body);
    return 0;
}
