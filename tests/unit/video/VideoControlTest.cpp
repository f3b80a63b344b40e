// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "video/VideoControl.h"

namespace tarnix {
namespace {

// Both the encoder and the parser use the same access code.
const std::string kCode = DefaultMediaAccessCode();

TEST(VideoControlTest, HandshakeIsTheFirstMessageWhateverItLooksLike) {
    const MediaHandshake hello{.room = "Lobby", .userId = "42", .nickname = "alice"};
    // The byte 0x9A and the code come first. Then five fields follow, each ended by 0x9C: two "0"
    // fields, then userId, nickname and room.
    const std::string wire = EncodeVideoHandshake(kCode, hello);
    EXPECT_EQ(wire, "\x9A" + kCode +
                        "0\x9C"
                        "0\x9C"
                        "42\x9C"
                        "alice\x9C"
                        "Lobby\x9C");
    // Cut anywhere it waits for more; whole it reports where the stream goes on.
    for (std::size_t n = 0; n < wire.size(); ++n)
        EXPECT_EQ(ParseVideoHandshake(wire.substr(0, n), kCode).status,
                  MediaHandshakeParse::Status::Incomplete)
            << n;
    // Bytes after the handshake belong to the stream. They are not consumed, so used equals the
    // handshake's length.
    const MediaHandshakeParse parsed = ParseVideoHandshake(wire + "0000001x", kCode);
    ASSERT_EQ(parsed.status, MediaHandshakeParse::Status::Complete);
    EXPECT_EQ(parsed.handshake, hello);
    EXPECT_EQ(parsed.used, wire.size());

    // Each bad input is rejected at once instead of waiting: text that does not start with 0x9A, a
    // wrong code, or 300 bytes with no separator.
    for (const std::string& bad : {std::string("GET / HTTP/1.1"), "\x9A" + std::string("WRONG!!"),
                                   "\x9A" + kCode + std::string(300, 'x')})
        EXPECT_EQ(ParseVideoHandshake(bad, kCode).status, MediaHandshakeParse::Status::Bad) << bad;
}

TEST(VideoControlTest, SubscriptionsRoundTripAndStrangersAreBad) {
    for (const VideoSubscription& s :
         {VideoSubscription{"bob", true}, VideoSubscription{"Ann Lee", false}}) {
        // The subscription layout is 0x9A, the code, the publisher, then "1" or "0", with each
        // field ended by 0x9C.
        const std::string wire = EncodeVideoSubscription(kCode, s);
        EXPECT_EQ(ParseVideoSubscription(wire.substr(0, wire.size() - 1), kCode).status,
                  VideoSubscriptionParse::Status::Incomplete);
        // The trailing digits are stream data, so used stops at the subscription's last separator.
        const VideoSubscriptionParse parsed = ParseVideoSubscription(wire + "0000010", kCode);
        ASSERT_EQ(parsed.status, VideoSubscriptionParse::Status::Complete) << s.publisher;
        EXPECT_EQ(parsed.subscription, s);
        EXPECT_EQ(parsed.used, wire.size());
    }
    EXPECT_EQ(EncodeVideoSubscription(kCode, {"bob", true}), "\x9A" + kCode +
                                                                 "bob\x9C"
                                                                 "1\x9C");
    // The first three are refused: a flag of "2", an empty flag, and data with no 0x9A start. The
    // fourth, a 260-byte publisher without a separator, is Bad rather than Incomplete.
    for (const std::string& bad : {"\x9A" + kCode +
                                       "bob\x9C"
                                       "2\x9C",
                                   "\x9A" + kCode + "bob\x9C\x9C", std::string("0000010"),
                                   "\x9A" + kCode + std::string(260, 'b')})
        EXPECT_EQ(ParseVideoSubscription(bad, kCode).status, VideoSubscriptionParse::Status::Bad)
            << bad;
}

}  // namespace
}  // namespace tarnix
