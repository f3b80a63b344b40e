// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/FrameReassembler.h"
#include "unit/protocol/WireText.h"

namespace tarnix {
namespace {

using test::W;

using Status = FrameReassembler::Status;
using Bodies = std::vector<std::string>;

// Checks that FrameReassembler cuts a byte stream, fed in reads of any size, into frame bodies.
// Frame builds one frame as a first byte, then seven zero-padded decimal digits of the body
// length, then the body, so Frame("one") is 0xB1, "0000003" and "one". Feed appends each finished
// body to the vector it is given and returns a Status for that read. State carried between reads
// holds a partial header or body, and Idle is true when none is held.
std::string Frame(const std::string& body) {
    std::string digits = std::to_string(body.size());
    return "\xB1" + std::string(7 - digits.size(), '0') + digits + body;
}

TEST(FrameReassembler, FrameSpreadOverManyReadsIsDeliveredOnce) {
    const std::string body = "0123456789abcdefghij";
    const std::string frame = Frame(body);
    FrameReassembler reassembler;
    Bodies out;
    // Header in reads of 3 and 5 bytes, body in three reads.
    for (const std::string& read : {frame.substr(0, 3), frame.substr(3, 5), frame.substr(8, 7),
                                    frame.substr(15, 1), frame.substr(16)}) {
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(reassembler.Feed(read, out), Status::Ok);
    }
    EXPECT_EQ(out, Bodies{body});
    EXPECT_TRUE(reassembler.Idle());
}

TEST(FrameReassembler, SeveralFramesInOneReadAndAPartialHeaderKept) {
    const std::string third = Frame("third body");
    FrameReassembler reassembler;
    Bodies out;
    // Two whole frames and the first 4 header bytes of a third. The two bodies come out and the
    // partial header is kept, so Idle is false.
    EXPECT_EQ(reassembler.Feed(Frame("one") + Frame("two!") + third.substr(0, 4), out), Status::Ok);
    EXPECT_EQ(out, (Bodies{"one", "two!"}));
    EXPECT_FALSE(reassembler.Idle());

    EXPECT_EQ(reassembler.Feed(third.substr(4), out), Status::Ok);
    EXPECT_EQ(out, (Bodies{"one", "two!", "third body"}));
}

TEST(FrameReassembler, BadHeaderDropsTheRestOfThatReadOnly) {
    const struct {
        const char* what;
        std::string header;
    } cases[] = {
        {"zero length", W("{B1}0000000")},
        {"not decimal", W("{B1}00001x0")},
        {"sign", W("{B1}-000010")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameReassembler reassembler;
        Bodies out;
        // A frame before the bad header in the same read still arrives.
        EXPECT_EQ(reassembler.Feed(Frame("before") + c.header + Frame("lost"), out),
                  Status::BadHeader);
        // The "lost" frame after the bad header never arrives, and the reassembler is left idle.
        EXPECT_EQ(out, Bodies{"before"});
        EXPECT_TRUE(reassembler.Idle());
        // The next read is taken to start with a header.
        EXPECT_EQ(reassembler.Feed(Frame("after"), out), Status::Ok);
        EXPECT_EQ(out, (Bodies{"before", "after"}));
    }
}

TEST(FrameReassembler, FirstHeaderByteIsNotChecked) {
    FrameReassembler reassembler;
    Bodies out;
    std::string frame = Frame("body");
    frame[0] = 'Z';
    // Only the seven length digits are checked.
    EXPECT_EQ(reassembler.Feed(frame, out), Status::Ok);
    EXPECT_EQ(out, Bodies{"body"});
}

TEST(FrameReassembler, HeaderAboveTheLimitIsTooLarge) {
    FrameReassembler reassembler(16);
    Bodies out;
    // A limit of 16 admits a 16-byte body.
    EXPECT_EQ(reassembler.Feed(Frame(std::string(16, 'a')), out), Status::Ok);
    // Split header: the verdict comes once the eighth byte is in.
    EXPECT_EQ(reassembler.Feed(W("{B1}0000"), out), Status::Ok);
    // The header completes with a length of 17, above the limit, and the body bytes in that read
    // are dropped.
    EXPECT_EQ(reassembler.Feed("017" + std::string(17, 'b'), out), Status::TooLarge);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_TRUE(reassembler.Idle());

    FrameReassembler unlimited;
    // With no limit given, the largest seven-digit length is accepted and the reassembler waits
    // for its body.
    EXPECT_EQ(unlimited.Feed(W("{B1}9999999"), out), Status::Ok);
    EXPECT_FALSE(unlimited.Idle());
}

TEST(FrameReassembler, ResetMidBodyLosesThePartialFrame) {
    FrameReassembler reassembler;
    Bodies out;
    const std::string frame = Frame("a body cut off");
    // The 12 bytes are the header and 4 body bytes, and Reset throws them away.
    EXPECT_EQ(reassembler.Feed(frame.substr(0, 12), out), Status::Ok);
    reassembler.Reset();
    EXPECT_TRUE(reassembler.Idle());
    EXPECT_EQ(reassembler.Feed(Frame("fresh"), out), Status::Ok);
    EXPECT_EQ(out, Bodies{"fresh"});
}

TEST(FrameReassembler, AnySplitOfAStreamGivesTheSameBodies) {
    // One body looks like a frame header and one is a single zero byte, so neither may be taken
    // for framing.
    const Bodies bodies = {"x", std::string(300, 'y'), W("{B1}0000003"), std::string(1, '\0')};
    std::string stream;
    for (const auto& b : bodies) stream += Frame(b);
    // Steps below, at and above the 8-byte header size, so headers and bodies are split at every
    // kind of boundary.
    for (std::size_t step : {1u, 2u, 7u, 8u, 9u, 64u}) {
        SCOPED_TRACE(step);
        FrameReassembler reassembler;
        Bodies out;
        for (std::size_t i = 0; i < stream.size(); i += step) {
            ASSERT_EQ(reassembler.Feed(std::string_view(stream).substr(i, step), out), Status::Ok);
        }
        EXPECT_EQ(out, bodies);
        EXPECT_TRUE(reassembler.Idle());
    }
}

}  // namespace
}  // namespace tarnix
