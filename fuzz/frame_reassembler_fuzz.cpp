// SPDX-License-Identifier: MIT
// A TCP byte stream cut into arbitrary reads.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzCheck.h"
#include "protocol/FrameReassembler.h"

using namespace tarnix;

namespace {

// Wraps a body in the frame layout the reassembler reads: a start byte, the length as seven
// zero-padded decimal digits, then the body, so the header is always 8 bytes; a 3-byte body gets
// the digits 0000003.
std::string Frame(std::string_view body) {
    std::string digits = std::to_string(body.size());
    return "\xB1" + std::string(7 - digits.size(), '0') + digits + std::string(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first two input bytes set the read size (1 to 32) and the body limit (0 to 2040 in steps
    // of 8); the rest of the input is the stream.
    const std::size_t step = data[0] % 32 + 1;
    const std::size_t maxBody = data[1] * 8u;
    const std::string_view stream(reinterpret_cast<const char*>(data + 2), size - 2);

    // Raw bytes: no fault, never a body above the limit, nothing delivered twice.
    {
        FrameReassembler reassembler(maxBody);
        std::vector<std::string> out;
        std::size_t delivered = 0;
        for (std::size_t i = 0; i < stream.size(); i += step) {
            (void)reassembler.Feed(stream.substr(i, step), out);
            for (; delivered < out.size(); ++delivered) {
                FUZZ_CHECK(!out[delivered].empty() && out[delivered].size() <= maxBody);
            }
        }
        std::size_t total = 0;
        // Each delivered body used its own bytes plus an 8-byte header, so the sum can exceed the
        // stream only if bytes were counted twice or invented.
        for (const auto& body : out) total += body.size() + 8;
        FUZZ_CHECK(total <= stream.size());
        reassembler.Reset();
        FUZZ_CHECK(reassembler.Idle());
    }

    // Well-formed frames made from the input come out whole however the reads fall.
    {
        std::vector<std::string> bodies;
        std::string wire;
        std::size_t at = 0;
        while (at < stream.size()) {
            // Each body takes its length, 1 to 64, from its own first byte; the last one is
            // shorter when the stream runs out.
            const std::size_t len = static_cast<unsigned char>(stream[at]) % 64 + 1;
            const std::string_view body = stream.substr(at, len);
            bodies.emplace_back(body);
            wire += Frame(body);
            at += len;
        }
        FrameReassembler reassembler;
        std::vector<std::string> out;
        for (std::size_t i = 0; i < wire.size(); i += step) {
            FUZZ_CHECK(reassembler.Feed(std::string_view(wire).substr(i, step), out) ==
                       FrameReassembler::Status::Ok);
        }
        FUZZ_CHECK(out == bodies);
        FUZZ_CHECK(reassembler.Idle());
    }
    return 0;
}
