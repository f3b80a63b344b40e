// SPDX-License-Identifier: MIT
// The voice relay of a real tarnixd, bots as the users: who is let in, who is heard, what a
// listener gets, and what a listener that never reads costs the server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bot/Bot.h"
#include "bot/MediaBot.h"
#include "bot/TarnixdProcess.h"
#include "server/RelayE2E.h"

namespace tarnix::testbot {
namespace {

// Where two payload lists part, said briefly (payloads are binary and long).
std::string Difference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        if (got[i] != want[i])
            return "payload " + std::to_string(i) + " differs (" + std::to_string(got[i].size()) +
                   " bytes, expected " + std::to_string(want[i].size()) + ")";
    if (got.size() != want.size())
        return std::to_string(got.size()) + " payloads, expected " + std::to_string(want.size());
    return "";
}

class VoiceRelayE2ETest : public RelayTest {
protected:
    // A voice connection with the bot's own handshake.
    std::unique_ptr<MediaBot> Voice(const Bot& bot, int receiveBuffer = 0) {
        auto media = std::make_unique<MediaBot>();
        EXPECT_TRUE(media->Connect(server_->Ports().voice, "", receiveBuffer));
        EXPECT_TRUE(media->Handshake({kRoom, bot.UserId(), bot.Nick()}));
        return media;
    }

    // The bot takes the microphone; every member has heard it once the others' bots see it.
    static void TakeMic(Bot& holder, const std::vector<Bot*>& members) {
        holder.Send("SetMic", {holder.Nick(), kRoom, kGroup});
        for (Bot* m : members)
            EXPECT_TRUE(m->WaitFor<cmd::SetMicToClient>(
                [&](const auto& c) { return c.nickname == holder.Nick(); }));
    }
};

TEST_F(VoiceRelayE2ETest, HandshakesThatNameNobodyHereAreClosed) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol", false);  // online, not in the room
    struct Case {
        const char* what;
        MediaHandshake handshake;
        std::string code;
        std::string from;
    };
    const std::vector<Case> cases = {
        {"wrong code", {kRoom, alice->UserId(), "alice"}, "WRONG!!", ""},
        {"unknown ID", {kRoom, "999999", "alice"}, DefaultMediaAccessCode(), ""},
        {"another's ID", {kRoom, bob->UserId(), "alice"}, DefaultMediaAccessCode(), ""},
        {"not a number", {kRoom, "1x", "alice"}, DefaultMediaAccessCode(), ""},
        {"another address",
         {kRoom, alice->UserId(), "alice"},
         DefaultMediaAccessCode(),
         "127.0.0.2"},
        {"not a member", {kRoom, carol->UserId(), "carol"}, DefaultMediaAccessCode(), ""},
        {"no such room", {"Nowhere", alice->UserId(), "alice"}, DefaultMediaAccessCode(), ""},
    };
    for (const Case& c : cases) {
        MediaBot media;
        ASSERT_TRUE(media.Connect(server_->Ports().voice, c.from)) << c.what;
        media.Handshake(c.handshake, c.code);
        EXPECT_TRUE(media.WaitClosed()) << c.what;
    }
    // Bytes that are no handshake at all, and one that never ends.
    MediaBot http;
    ASSERT_TRUE(http.Connect(server_->Ports().voice));
    http.SendRaw("GET / HTTP/1.1\r\n\r\n");
    EXPECT_TRUE(http.WaitClosed());
    MediaBot endless;
    ASSERT_TRUE(endless.Connect(server_->Ports().voice));
    endless.SendRaw("\x9A" + DefaultMediaAccessCode() + std::string(300, 'r'));
    EXPECT_TRUE(endless.WaitClosed());
}

TEST_F(VoiceRelayE2ETest, OnlyTheHolderIsHeardByEveryOtherListenerInOrder) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol");
    auto aliceVoice = Voice(*alice);
    auto bobVoice = Voice(*bob);
    auto carolVoice = Voice(*carol);

    // Nobody holds the floor: nobody is heard.
    bobVoice->SendPayload("bob before");
    TakeMic(*alice, {alice.get(), bob.get(), carol.get()});
    // A listener who talks over the holder reaches nobody either.
    bobVoice->SendPayload("bob during");

    std::vector<std::string> sent;
    for (std::uint32_t i = 0; i < 50; ++i) sent.push_back(Numbered(i, 1 + (i * 97) % 2000));
    // Several packets per write, and a packet cut across writes.
    std::string wire;
    for (const std::string& p : sent) AppendMediaPacket(wire, p);
    for (std::size_t at = 0; at < wire.size(); at += 1500)
        ASSERT_TRUE(aliceVoice->SendRaw(std::string_view(wire).substr(at, 1500)));

    EXPECT_EQ(Difference(bobVoice->Receive(sent.size()), sent), "");
    EXPECT_EQ(Difference(carolVoice->Receive(sent.size()), sent), "");

    // The holder hears nothing of his own, and a released floor silences him.
    alice->Send("DelMic", {"alice", kRoom, kGroup});
    ASSERT_TRUE(carol->WaitFor<cmd::DelMicToClient>());
    aliceVoice->SendPayload("alice after");
    TakeMic(*bob, {alice.get(), carol.get()});
    bobVoice->SendPayload("bob holds");
    EXPECT_EQ(carolVoice->Receive(1), std::vector<std::string>{"bob holds"});
    EXPECT_EQ(aliceVoice->Receive(1), std::vector<std::string>{"bob holds"});
}

TEST_F(VoiceRelayE2ETest, LeavingOrOversizeClosesTheVoiceConnection) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol");
    auto aliceVoice = Voice(*alice);
    auto bobVoice = Voice(*bob);
    auto carolVoice = Voice(*carol);

    bob->Send(cmd::ExitRoom{"bob", kGroup, kRoom});
    EXPECT_TRUE(bobVoice->WaitClosed());
    carol->Disconnect();
    EXPECT_TRUE(carolVoice->WaitClosed());

    // A second voice connection of the same user replaces the first.
    auto aliceAgain = Voice(*alice);
    EXPECT_TRUE(aliceVoice->WaitClosed());

    // One byte over the largest voice payload.
    aliceAgain->SendRaw("0065282");
    EXPECT_TRUE(aliceAgain->WaitClosed());
}

TEST_F(VoiceRelayE2ETest, AListenerThatNeverReadsCostsLittleAndHoldsUpNobody) {
    auto alice = Online("alice");
    auto bob = Online("bob");
    auto carol = Online("carol");
    auto aliceVoice = Voice(*alice);
    auto stalled = Voice(*bob, 4096);  // never read
    auto carolVoice = Voice(*carol);
    TakeMic(*alice, {alice.get(), bob.get(), carol.get()});

    const auto packets = static_cast<std::uint32_t>(50'000'000 / kMaxVoicePayload + 1);
    StreamPastAStalledReader(
        packets, {.send =
                      [&](std::uint32_t i) {
                          return aliceVoice->SendPayload(Numbered(i, kMaxVoicePayload));
                      },
                  .receive = [&] { return carolVoice->Receive(1, std::chrono::milliseconds(100)); },
                  .number = [](std::string_view p) { return NumberOf(p); },
                  .expected = [](std::uint32_t n) { return Numbered(n, kMaxVoicePayload); }});
    EXPECT_FALSE(stalled->Closed());
}

}  // namespace
}  // namespace tarnix::testbot
