// SPDX-License-Identifier: MIT
// Room voice through a real tarnixd: the client in this process (alice, with the scripted
// sound devices) and bots on the chat and voice ports. What alice's microphone records
// reaches a listening bot byte for byte through the relay; what a speaking bot sends is
// what alice's loudspeaker plays.
#include <gtest/gtest.h>

#include <QPushButton>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bot/Bot.h"
#include "bot/MediaBot.h"
#include "bot/TarnixdProcess.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomRegistry.h"
#include "rooms/RoomWindows.h"
#include "support/LiveClientTest.h"
#include "support/WaitUntil.h"
#include "voice/DSVoiceClient.h"
#include "voice/SpeexCodec.h"
#include "voice/VoiceCapture.h"

namespace tarnix::test {
namespace {

using testbot::Bot;
using testbot::MediaBot;

constexpr const char* kRoom = "Lobby";  // free voice
constexpr const char* kGroup = "General";

// Block n of a test signal: a tone whose pitch and loudness change from block to block, with
// a quiet block now and then (sent as the silence marker).
QByteArray SignalBlock(int n) {
    QByteArray b(VoiceBlockBytes, '\0');
    if (n % 5 == 4) return b;
    auto* s = reinterpret_cast<std::int16_t*>(b.data());
    const int period = 20 + 7 * (n % 6);
    const int amplitude = 2000 + 1500 * (n % 4);
    for (int i = 0; i < VoiceBlockBytes / 2; ++i)
        s[i] = static_cast<std::int16_t>((i % period) < period / 2 ? amplitude : -amplitude);
    return b;
}

class RoomVoiceE2ETest : public LiveClientTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartServer());
        ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(6001));
        ASSERT_TRUE(LoadCodecLibrary(Path(QString()).toStdString()));
    }
    void TearDown() override {
        session_.reset();
        listeners_.clear();
        LiveClientTest::TearDown();
    }

    Bot& InRoom(const std::string& nick) {
        Bot& bot = Online(nick);
        BotEnters(bot, kGroup, kRoom);
        return bot;
    }
    MediaBot& Voice(const Bot& bot) {
        listeners_.push_back(std::make_unique<MediaBot>());
        MediaBot& media = *listeners_.back();
        EXPECT_TRUE(media.Connect(server_->Ports().voice));
        EXPECT_TRUE(media.Handshake({kRoom, bot.UserId(), bot.Nick()}));
        return media;
    }
    // alice enters the room; the window is back once its voice connection is up.
    TChatForm* AliceEnters() {
        return LiveClientTest::AliceEnters(kGroup, kRoom,
                                           [](TChatForm& form) { return form.VoiceConnected(); });
    }
    static bool Holds(TChatForm* form, const std::string& nick) {
        const MemberRow* row = form->Members()->Find(nick);
        return row && row->hasMic;
    }

    std::vector<std::unique_ptr<MediaBot>> listeners_;
};

TEST_F(RoomVoiceE2ETest, TheMicrophoneReachesAListenerByteForByte) {
    Bot& bob = InRoom("bob");
    MediaBot& bobHears = Voice(bob);
    TChatForm* room = AliceEnters();
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->TalkBut->isEnabled());

    room->TalkBut->click();
    ASSERT_TRUE(
        Gets<cmd::SetMicToClient>(bob, [](const auto& c) { return c.nickname == "alice"; }));
    ASSERT_TRUE(WaitUntil([&] { return Holds(room, "alice"); }));
    ASSERT_TRUE(room->Capture()->Running());

    constexpr int blocks = 12;
    SpeexCodec reference;  // a fresh encoder given the same blocks gives the same bytes
    ASSERT_TRUE(reference.InitEncoder());
    std::vector<std::string> want;
    for (int n = 0; n < blocks; ++n) {
        const QByteArray block = SignalBlock(n);
        want.push_back(reference.EncodeBlock(std::string_view(block.constData(), block.size())));
        audio_.lastInput->Feed(block);
    }
    const std::vector<std::string> got = Receive(bobHears, blocks);
    EXPECT_TRUE(got == want) << got.size() << " payloads, expected " << want.size();
    EXPECT_EQ(want[4], SilenceMarker());

    // Stopping gives the floor back; nothing more is sent.
    room->TalkBut->click();
    ASSERT_TRUE(
        Gets<cmd::DelMicToClient>(bob, [](const auto& c) { return c.nickname == "alice"; }));
    EXPECT_FALSE(room->Capture()->Running());
}

TEST_F(RoomVoiceE2ETest, ASpeakingBotIsWhatTheLoudspeakerPlays) {
    Bot& bob = InRoom("bob");
    TChatForm* room = AliceEnters();
    ASSERT_NE(room, nullptr);
    MediaBot& bobSpeaks = Voice(bob);
    bob.Send(cmd::SetMic{"bob", kRoom, kGroup});
    ASSERT_TRUE(WaitUntil([&] { return Holds(room, "bob"); }));

    SpeexCodec speaker, reference;
    ASSERT_TRUE(speaker.InitEncoder() && reference.InitDecoder());
    QByteArray expected;
    const int blocks = TDSVoiceClient::StartBlocks + 2;
    for (int n = 0; n < blocks; ++n) {
        const QByteArray block = SignalBlock(n);
        const std::string payload =
            speaker.EncodeBlock(std::string_view(block.constData(), block.size()));
        const std::string pcm = reference.DecodeBlock(payload);
        expected.append(pcm.data(), static_cast<qsizetype>(pcm.size()));
        ASSERT_TRUE(bobSpeaks.SendPayload(payload));
    }
    TDSVoiceClient& player = *room->Player();
    ASSERT_TRUE(WaitUntil([&] { return player.IsPlaying(); }));
    ASSERT_TRUE(WaitUntil(
        [&] { return player.PendingPcm().size() + 2 * VoiceBlockBytes >= expected.size(); }));
    for (int n = 0; n < blocks; ++n) audio_.lastOutput->PlayBlock();
    EXPECT_TRUE(audio_.lastOutput->Played == expected)
        << audio_.lastOutput->Played.size() << " bytes played, expected " << expected.size();
    EXPECT_TRUE(room->Members()->Find("bob")->speaking);
}

}  // namespace
}  // namespace tarnix::test
