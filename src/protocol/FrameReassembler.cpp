// SPDX-License-Identifier: MIT
#include "protocol/FrameReassembler.h"

#include <algorithm>

namespace tarnix {

namespace {

constexpr std::size_t HeaderSize = 8;

// The seven digits after the (unchecked) first byte; 0 unless all are decimal.
std::size_t HeaderLength(const std::string& header) {
    std::size_t value = 0;
    for (std::size_t i = 1; i < HeaderSize; ++i) {
        const char c = header[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

}  // namespace

FrameReassembler::Status FrameReassembler::Feed(std::string_view bytes,
                                                std::vector<std::string>& out) {
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const std::size_t before = rest.size();

        if (expected_ == 0 && header_.size() < HeaderSize) {
            const std::size_t take = std::min(HeaderSize - header_.size(), rest.size());
            header_.append(rest.substr(0, take));
            rest.remove_prefix(take);
            if (header_.size() == HeaderSize) {
                const std::size_t length = HeaderLength(header_);
                header_.clear();
                // No resynchronisation: the rest of this read is lost and the next read
                // is taken to start with a header.
                if (length == 0) return Status::BadHeader;
                if (length > maxBody_) {
                    Reset();
                    return Status::TooLarge;
                }
                expected_ = length;
            }
        }

        if (expected_ > 0 && body_.size() < expected_) {
            const std::size_t need = expected_ - body_.size();
            if (rest.size() < need) {
                body_.append(rest);
                rest = {};
            } else {
                body_.append(rest.substr(0, need));
                rest.remove_prefix(need);
                // State is clean before the body leaves, as the receiver may feed again
                // from inside its handler.
                out.push_back(std::move(body_));
                body_ = std::string();
                expected_ = 0;
                header_.clear();
            }
        }

        if (rest.size() == before) break;  // nothing consumed: drop the bytes
    }
    return Status::Ok;
}

void FrameReassembler::Reset() {
    expected_ = 0;
    header_.clear();
    body_.clear();
}

}  // namespace tarnix
