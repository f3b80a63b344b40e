// SPDX-License-Identifier: MIT
// Request heads and targets of the static HTTP host: any bytes parse to a request or a
// rejection, and an accepted path never holds a piece that could leave the web folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../FuzzCheck.h"
#include "HttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);

    std::size_t end = tarnix::server::FindHeadEnd(input);
    FUZZ_CHECK(end == std::string_view::npos || (end >= 2 && end <= input.size()));

    tarnix::server::HttpRequestHead head;
    int status = tarnix::server::ParseRequestHead(input, head);
    FUZZ_CHECK(status == 0 || status == 400 || status == 501 || status == 505);
    if (status == 0) {
        FUZZ_CHECK(!head.method.empty() && !head.target.empty());
        FUZZ_CHECK(head.versionMinor == 0 || head.versionMinor == 1);
    }

    std::vector<std::string> segments;
    bool trailingSlash = false;
    int pathStatus = tarnix::server::DecodeTargetPath(input, segments, trailingSlash);
    FUZZ_CHECK(pathStatus == 0 || pathStatus == 400 || pathStatus == 403);
    if (pathStatus == 0) {
        for (const std::string& seg : segments) {
            FUZZ_CHECK(!seg.empty() && seg.front() != '.');
            FUZZ_CHECK(seg.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
        }
    }

    (void)tarnix::server::ContentTypeFor(input);
    return 0;
}
