// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "voice/MediaStream.h"

namespace tarnix {
namespace {

// Feeds the reads in order and returns every payload delivered.
std::vector<std::string> ReadAll(MediaStreamReader& reader, const std::vector<std::string>& reads,
                                 int* bad = nullptr) {
    // The callback returns true to keep reading. Every read whose result reports a bad header adds
    // one to *bad when a counter is given.
    std::vector<std::string> out;
    for (const std::string& r : reads) {
        const auto result = reader.Feed(r, [&](std::string_view p) {
            out.emplace_back(p);
            return true;
        });
        if (bad && result.badHeader) ++*bad;
    }
    return out;
}

TEST(MediaPacketTest, HeaderIsSevenZeroPaddedDigits) {
    // The header is the payload length as seven zero-padded ASCII digits, so 421 bytes give
    // "0000421".
    EXPECT_EQ(MediaPacket(std::string(421, 'x')), "0000421" + std::string(421, 'x'));
    EXPECT_EQ(MediaPacket("\x01\x01\x30"), std::string("0000003\x01\x01\x30"));
    // An empty payload makes no packet at all, not even a header.
    EXPECT_EQ(MediaPacket(""), "");
    std::string out = "keep";
    // A payload over kMaxMediaPayload is refused and the output string is left as it was.
    EXPECT_FALSE(AppendMediaPacket(out, std::string(kMaxMediaPayload + 1, 'a')));
    EXPECT_EQ(out, "keep");
    // The largest allowed payload gets the header "9999999", the largest seven-digit length.
    EXPECT_EQ(MediaPacket(std::string(kMaxMediaPayload, 'a')).substr(0, 7), "9999999");
}

TEST(MediaStreamReaderTest, ReassemblesWhateverTheReads) {
    struct Case {
        const char* what;
        std::vector<std::string> reads;
        std::vector<std::string> payloads;
        int badHeaders;
    };
    // In "bytes held before a bad header", "b0000" completes "ab" and holds "0000". The next read
    // then makes "0000x", which is bad, so the held bytes and the rest of that read are dropped. A
    // zero length counts as bad like a non-digit. After a bad header only the next read starts
    // fresh.
    const std::vector<Case> cases = {
        {"one packet", {"0000003abc"}, {"abc"}, 0},
        {"header split over two reads", {"000", "0003abc"}, {"abc"}, 0},
        {"header alone, payload next", {"0000003", "abc"}, {"abc"}, 0},
        {"payload in pieces", {"0000005a", "bc", "de"}, {"abcde"}, 0},
        {"two packets in one read", {"0000001a0000002bc"}, {"a", "bc"}, 0},
        {"packet and a half", {"0000001a00000", "02bc"}, {"a", "bc"}, 0},
        {"seven zeros drop the rest of the read",
         {"0000000"
          "0000001a",
          "0000001b"},
         {"b"},
         1},
        {"a non-digit drops the rest of the read", {"00x0001a0000001b", "0000001c"}, {"c"}, 1},
        {"bytes held before a bad header go too",
         {"0000002a", "b0000", "x0000001c", "0000001d"},
         {"ab", "d"},
         1},
        {"over the cap is bad", {"0000011abcdefghijk0000001z", "0000001y"}, {"y"}, 1},
        {"at the cap is fine", {"0000010abcdefghij"}, {"abcdefghij"}, 0},
    };
    for (const Case& c : cases) {
        // This cap of 10 bytes is why an 11-byte payload is bad while exactly 10 is accepted.
        MediaStreamReader reader(10);
        int bad = 0;
        EXPECT_EQ(ReadAll(reader, c.reads, &bad), c.payloads) << c.what;
        EXPECT_EQ(bad, c.badHeaders) << c.what;
        // After every case nothing is held partway, neither header digits nor payload bytes.
        EXPECT_TRUE(reader.Idle()) << c.what;
    }
}

TEST(MediaStreamReaderTest, StopDropsTheRestOfTheRead) {
    MediaStreamReader reader;
    std::vector<std::string> seen;
    // Returning false after the first payload stops the reader. "0000001b000" is thrown away, the
    // reader is left idle, and the next read is parsed from a clean start.
    const auto r = reader.Feed("0000001a0000001b000", [&](std::string_view p) {
        seen.emplace_back(p);
        return false;
    });
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.payloads, 1u);
    EXPECT_EQ(seen, std::vector<std::string>{"a"});
    EXPECT_TRUE(reader.Idle());
    EXPECT_EQ(ReadAll(reader, {"0000001c"}), std::vector<std::string>{"c"});
}

TEST(MediaStreamReaderTest, VoiceCapIsTheLargestVoicePayload) {
    EXPECT_EQ(kMaxVoicePayload, 65281u);
    MediaStreamReader reader(kMaxVoicePayload);
    const std::string big(kMaxVoicePayload, 'v');
    EXPECT_EQ(ReadAll(reader, {MediaPacket(big)}), std::vector<std::string>{big});
    int bad = 0;
    // One byte over the voice cap is a bad header, and nothing is delivered.
    EXPECT_TRUE(ReadAll(reader, {MediaPacket(big + "v")}, &bad).empty());
    EXPECT_EQ(bad, 1);
}

TEST(MediaHandshakeTest, BytesAndRoundTrip) {
    const MediaHandshake h{"Jazz Club", "42", "alice"};
    // The layout is a lead byte, the seven-character access code, then room, id and name, each
    // ended by 0x9C.
    const std::string bytes = EncodeMediaHandshake("ABCDEFG", h);
    EXPECT_EQ(bytes, std::string("\x9A"
                                 "ABCDEFG"
                                 "Jazz Club\x9C"
                                 "42\x9C"
                                 "alice\x9C"));
    // Bytes after the handshake, here a media packet, are not consumed. used marks where the media
    // stream begins.
    const auto parsed = ParseMediaHandshake(bytes + "0000003xyz", "ABCDEFG");
    ASSERT_EQ(parsed.status, MediaHandshakeParse::Status::Complete);
    EXPECT_EQ(parsed.handshake, h);
    EXPECT_EQ(parsed.used, bytes.size());
    // Every prefix waits for more.
    for (std::size_t n = 0; n < bytes.size(); ++n)
        EXPECT_EQ(ParseMediaHandshake(bytes.substr(0, n), "ABCDEFG").status,
                  MediaHandshakeParse::Status::Incomplete)
            << n;
}

TEST(MediaHandshakeTest, StrangersAreTurnedAwayEarly) {
    using S = MediaHandshakeParse::Status;
    // A wrong first byte, or an access code that differs at any byte already received, is Bad at
    // once without waiting for the rest.
    EXPECT_EQ(ParseMediaHandshake("G", "ABCDEFG").status, S::Bad);
    EXPECT_EQ(ParseMediaHandshake("\x9A"
                                  "ABX",
                                  "ABCDEFG")
                  .status,
              S::Bad);
    EXPECT_EQ(ParseMediaHandshake("GET / HTTP/1.1\r\n", "ABCDEFG").status, S::Bad);
    // Without its end within the limit.
    const std::string longRoom =
        "\x9A"
        "ABCDEFG" +
        std::string(kMaxMediaHandshakeBytes, 'r');
    // With no end of the last field inside kMaxMediaHandshakeBytes, the input is Bad. One byte
    // short of the limit it is still Incomplete.
    EXPECT_EQ(ParseMediaHandshake(longRoom, "ABCDEFG").status, S::Bad);
    EXPECT_EQ(
        ParseMediaHandshake(longRoom.substr(0, kMaxMediaHandshakeBytes - 1), "ABCDEFG").status,
        S::Incomplete);
}

TEST(MediaAccessCodeTest, DefaultIsValid) {
    // A code must be exactly seven characters ("short" is 5, "toolong!" is 8) and must not contain
    // the 0x9C field end.
    EXPECT_TRUE(ValidMediaAccessCode(DefaultMediaAccessCode()));
    EXPECT_FALSE(ValidMediaAccessCode("short"));
    EXPECT_FALSE(ValidMediaAccessCode("toolong!"));
    EXPECT_FALSE(
        ValidMediaAccessCode(std::string("ABC\x9C"
                                         "EFG")));
}

}  // namespace
}  // namespace tarnix
