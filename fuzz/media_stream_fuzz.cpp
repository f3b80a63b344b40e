// SPDX-License-Identifier: MIT
// A media connection's bytes cut into arbitrary reads, and a handshake made of anything.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "voice/MediaStream.h"

using namespace tarnix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t step = data[0] % 32 + 1;
    const std::size_t cap = data[1] * 64u + 1;
    const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

    // Raw bytes: no fault, nothing over the cap, never more than came in.
    {
        MediaStreamReader reader(cap);
        std::size_t total = 0;
        for (std::size_t i = 0; i < stream.size(); i += step) {
            (void)reader.Feed(stream.substr(i, step), [&](std::string_view p) {
                FUZZ_CHECK(!p.empty() && p.size() <= cap);
                total += p.size() + kMediaHeaderBytes;
                return true;
            });
        }
        FUZZ_CHECK(total <= stream.size());
    }

    // Packets made from the input come out whole and in order however the reads fall.
    {
        std::vector<std::string> payloads;
        std::string wire;
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t len = static_cast<unsigned char>(stream[at]) % 64 + 1;
            payloads.emplace_back(stream.substr(at, len));
            FUZZ_CHECK(AppendMediaPacket(wire, payloads.back()));
            at += len;
        }
        MediaStreamReader reader(kMaxVoicePayload);
        std::vector<std::string> out;
        for (std::size_t i = 0; i < wire.size(); i += step)
            (void)reader.Feed(std::string_view(wire).substr(i, step), [&](std::string_view p) {
                out.emplace_back(p);
                return true;
            });
        FUZZ_CHECK(out == payloads);
        FUZZ_CHECK(reader.Idle());
    }

    // Handshakes: total, and a complete one re-encodes to the bytes it took.
    {
        const std::string code = DefaultMediaAccessCode();
        const MediaHandshakeParse parsed = ParseMediaHandshake(stream, code);
        if (parsed.status == MediaHandshakeParse::Status::Complete) {
            FUZZ_CHECK(parsed.used <= kMaxMediaHandshakeBytes);
            FUZZ_CHECK(EncodeMediaHandshake(code, parsed.handshake) ==
                       stream.substr(0, parsed.used));
        }
    }
    return 0;
}
