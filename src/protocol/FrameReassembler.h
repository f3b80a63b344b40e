// SPDX-License-Identifier: MIT
// Cuts a TCP byte stream into frame bodies (0xB1, seven decimal digits, body).
// Socket-free: the client's TComClient and the server's sessions both feed it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarnix {

class FrameReassembler {
public:
    enum class Status {
        Ok,
        BadHeader,  // header digits not decimal or zero: rest of this read dropped
        TooLarge,   // header announced more than the configured limit
    };

    explicit FrameReassembler(std::size_t maxBody = 9999999) : maxBody_(maxBody) {}

    // Feeds the bytes of one read; appends every completed body to out, in order.
    // A partial header or body is kept for the next read.
    Status Feed(std::string_view bytes, std::vector<std::string>& out);

    // Changes the largest body accepted from the next header on.
    void SetMaxBody(std::size_t maxBody) { maxBody_ = maxBody; }

    // Forgets any partly received frame (the connection closed).
    void Reset();

    bool Idle() const { return expected_ == 0 && header_.empty() && body_.empty(); }

private:
    std::size_t maxBody_;
    std::size_t expected_ = 0;
    std::string header_;
    std::string body_;
};

}  // namespace tarnix
