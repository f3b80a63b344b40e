// SPDX-License-Identifier: MIT
// The room window's voice offscreen: the in-memory server, the in-memory voice relay and the
// scripted sound devices. Sending (talk button, hotkey, the relay going away), receiving
// (the reader, the holder rule, playback), which window has voice, and the audio panel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <cstdint>

#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "session/Res.h"
#include "setup/Setup.h"
#include "support/ClientFixture.h"
#include "support/RoomMember.h"
#include "support/WaitUntil.h"
#include "voice/DSVoiceClient.h"
#include "voice/Echo.h"
#include "voice/MediaStream.h"
#include "voice/ReverbIni.h"
#include "voice/SpeexCodec.h"
#include "voice/VoiceCapture.h"

namespace tarnix::test {
namespace {

// One captured block: a tone loud enough to count as speech, or silence.
QByteArray Block(bool speech) {
    QByteArray b(VoiceBlockBytes, '\0');
    if (speech) {
        auto* s = reinterpret_cast<std::int16_t*>(b.data());
        for (int i = 0; i < VoiceBlockBytes / 2; ++i) s[i] = (i / 20) % 2 ? 3000 : -3000;
    }
    return b;
}

class RoomVoiceTest : public LoggedOnFixture {
protected:
    void SetUp() override {
        LoggedOnFixture::SetUp();
        ASSERT_TRUE(LoadCodecLibrary(Path(QString()).toStdString()));
        ASSERT_TRUE(codec.InitEncoder() && codec.InitDecoder());
    }

    // alice enters room with bob: voice type as given, the relay not connected yet.
    TChatForm* Enter(const std::string& room, const std::string& voiceType = "1") {
        TChatForm* form = ServerLetsIn(room);
        EXPECT_NE(form, nullptr);
        std::string text;
        for (const char* nick : {"alice", "bob"}) cmd::Append(text, test::PlainMember(nick, room));
        cmd::Append(text, cmd::SetVoiceType{.voiceType = voiceType, .room = room});
        ServerSays(text);
        TakeSent();
        return form;
    }
    static MemoryMediaConnection* Relay(TChatForm* form) {
        return qobject_cast<MemoryMediaConnection*>(form->DSClient);
    }
    // What the client wrote to the relay after the handshake, as payloads.
    static std::vector<std::string> Payloads(const MemoryMediaConnection& relay) {
        std::vector<std::string> out;
        MediaStreamReader reader(kMaxVoicePayload);
        for (std::size_t i = 1; i < relay.written.size(); ++i)
            reader.Feed(relay.written[i], [&](std::string_view p) {
                out.emplace_back(p);
                return true;
            });
        return out;
    }
    std::vector<std::string> SentNames() {
        std::vector<std::string> out;
        for (const Command& c : TakeSent()) out.push_back(c.name);
        return out;
    }
    std::string Packet(bool speech) {
        const QByteArray b = Block(speech);
        return MediaPacket(codec.EncodeBlock(std::string_view(b.constData(), b.size())));
    }
    RecordingHotkey& Hotkey() { return static_cast<RecordingHotkey&>(session->Res().Hotkeys()); }

    SpeexCodec codec;  // the other members' side
};

TEST_F(RoomVoiceTest, TalkSendsOnlyOverAConnectedRelayAndStopsWhenTheRelayGoes) {
    TChatForm* form = Enter("Lobby");
    MemoryMediaConnection* relay = Relay(form);
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->host, QStringLiteral("voice.host"));
    EXPECT_EQ(relay->port, 7001);
    EXPECT_TRUE(form->VoiceWanted);

    // Not connected yet: the talk button does nothing.
    form->TalkBut->click();
    EXPECT_TRUE(SentNames().empty());
    EXPECT_EQ(form->TalkBut->toolTip(), QStringLiteral("Voice"));
    EXPECT_FALSE(form->Capture()->Running());

    relay->FinishConnect();
    ASSERT_EQ(relay->written.size(), 1u);
    EXPECT_EQ(
        relay->written[0],
        EncodeMediaHandshake(DefaultMediaAccessCode(),
                             {.room = "Lobby", .userId = dm->Own.OwnId, .nickname = "alice"}));

    form->TalkBut->click();
    EXPECT_EQ(conn->SentTexts().back(), cmd::Encode(cmd::SetMic{"alice", "Lobby", "Talk"}) +
                                            cmd::Encode(cmd::MicON{"alice", "Lobby", "Talk"}));
    TakeSent();
    ASSERT_TRUE(form->Capture()->Running());
    // Blocks as the device cuts them, in any chunk size: one packet per block, one write each.
    const QByteArray speech = Block(true);
    audio.lastInput->Feed(speech.left(1000));
    audio.lastInput->Feed(speech.mid(1000));
    EXPECT_GT(form->MMLevel2->value(), 2000);
    audio.lastInput->Feed(Block(false));
    ASSERT_EQ(relay->written.size(), 3u);
    const std::vector<std::string> sent = Payloads(*relay);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(sent[0][0]), 20u);
    EXPECT_EQ(codec.DecodeBlock(sent[0]).size(), static_cast<std::size_t>(VoiceBlockBytes));
    EXPECT_EQ(relay->written[2], std::string("0000003\x01\x01\x30", 10));

    // The relay goes away while alice talks: the floor is given back.
    relay->PeerClose();
    EXPECT_EQ(SentNames(), std::vector<std::string>{"DelMic"});
    EXPECT_EQ(form->TalkBut->toolTip(), QStringLiteral("Voice"));
    EXPECT_FALSE(form->Capture()->Running());
    EXPECT_EQ(form->MMLevel2->value(), 0);
    form->TalkBut->click();  // unconnected again
    EXPECT_TRUE(SentNames().empty());

    // The receive button reconnects (off, then on), its picture following.
    const auto shows = [&](const char* picture) {
        return form->VoiceBut->icon().pixmap(16, 16).toImage() ==
               TResForm::Picture(QLatin1String(picture)).toImage();
    };
    EXPECT_NE(TResForm::Picture(QStringLiteral("VoiceNo")).toImage(),
              TResForm::Picture(QStringLiteral("VoiceYes")).toImage());
    EXPECT_TRUE(shows("VoiceYes"));
    form->VoiceBut->click();
    EXPECT_FALSE(form->VoiceWanted);
    EXPECT_TRUE(shows("VoiceNo"));
    form->VoiceBut->click();
    EXPECT_TRUE(form->VoiceWanted);
    EXPECT_TRUE(shows("VoiceYes"));
    EXPECT_EQ(relay->opens, 2);
}

TEST_F(RoomVoiceTest, AutoVoiceHolderStartsSilentlyAndStopDisables) {
    TChatForm* form = Enter("Lobby", "3");
    ConnectVoice(form);
    ServerSays(cmd::Encode(cmd::SetMicToClient{"alice"}));
    ASSERT_TRUE(form->TalkBut->isEnabled());
    form->TalkBut->click();
    EXPECT_TRUE(SentNames().empty());
    EXPECT_TRUE(form->Capture()->Running());
    form->TalkBut->click();
    EXPECT_EQ(SentNames(), std::vector<std::string>{"DelMic"});
    EXPECT_FALSE(form->TalkBut->isEnabled());
    EXPECT_FALSE(form->Capture()->Running());
}

TEST_F(RoomVoiceTest, VoiceIsPlayedOnlyWhileAMemberHoldsTheMicrophone) {
    TChatForm* form = Enter("Lobby");
    MemoryMediaConnection* relay = ConnectVoice(form);
    TDSVoiceClient& player = *form->Player();

    // Nobody holds it: read, never decoded.
    relay->Deliver(Packet(true) + Packet(true));
    EXPECT_TRUE(player.PendingPcm().isEmpty());
    EXPECT_FALSE(form->Members()->Find("bob")->speaking);

    ServerSays(cmd::Encode(cmd::SetMicToClient{"bob"}));
    for (int i = 0; i < TDSVoiceClient::StartBlocks - 1; ++i) relay->Deliver(Packet(true));
    EXPECT_EQ(player.PendingPcm().size(), (TDSVoiceClient::StartBlocks - 1) * VoiceBlockBytes);
    EXPECT_TRUE(form->Members()->Find("bob")->speaking);
    EXPECT_FALSE(player.IsPlaying());
    relay->Deliver(Packet(false));  // the marker decodes to a block of silence
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_TRUE(audio.lastOutput->Active());

    // bob lets go; what still arrives stops playback, and a packet cut across that moment
    // keeps the stream in step.
    ServerSays(cmd::Encode(cmd::DelMicToClient{"bob"}));
    const std::string split = Packet(true);
    relay->Deliver(Packet(true) + split.substr(0, 5));
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_TRUE(player.PendingPcm().isEmpty());
    relay->Deliver(split.substr(5, 100));
    ServerSays(cmd::Encode(cmd::SetMicToClient{"bob"}));
    relay->Deliver(split.substr(105) + Packet(true));
    EXPECT_EQ(player.PendingPcm().size(), 2 * VoiceBlockBytes);
    EXPECT_EQ(relay->BadHeaders(), 0);

    // A payload that does not decode plays nothing, but bob is still speaking.
    ServerSays(cmd::Encode(cmd::SetMicToClient{"bob"}));
    EXPECT_FALSE(form->Members()->Find("bob")->speaking);
    relay->Deliver(MediaPacket(std::string("\x05\x01", 2)));
    EXPECT_EQ(player.PendingPcm().size(), 2 * VoiceBlockBytes);
    EXPECT_TRUE(form->Members()->Find("bob")->speaking);

    // The connection ends: nothing more is played.
    relay->PeerClose();
    EXPECT_TRUE(player.PendingPcm().isEmpty());
}

TEST_F(RoomVoiceTest, OnlyTheFirstOpenRoomWindowHasVoice) {
    TChatForm* lobby = Enter("Lobby");
    QPointer<MemoryMediaConnection> lobbyRelay = ConnectVoice(lobby);
    ServerSays(cmd::Encode(cmd::SetMicToClient{"alice"}));
    lobby->TalkBut->click();
    TakeSent();
    TChatForm* den = Enter("Den");
    EXPECT_EQ(den->DSClient, nullptr);
    EXPECT_EQ(voiceConnections.size(), 1u);
    EXPECT_TRUE(den->TalkBut->isHidden());
    EXPECT_TRUE(den->MediaPanel->isHidden());
    EXPECT_FALSE(den->TalkBut->isEnabled());  // free voice, but nothing to talk with
    den->RecButClick();
    EXPECT_TRUE(SentNames().empty());

    // Closing the media room gives the floor back and stops its sound at once; the
    // connection ends a little later.
    lobby->close();
    const std::vector<std::string> closing = SentNames();
    EXPECT_EQ(closing.front(), "DelMic");
    EXPECT_EQ(closing.back(), "ExitRoom");
    EXPECT_TRUE(lobbyRelay->Active());
    EXPECT_TRUE(WaitUntil([&] { return lobbyRelay.isNull() || !lobbyRelay->Active(); }));

    den->close();
    TChatForm* cafe = Enter("Cafe");
    ASSERT_NE(cafe->DSClient, nullptr);
    EXPECT_EQ(voiceConnections.size(), 2u);
    EXPECT_FALSE(cafe->MediaPanel->isHidden());
    EXPECT_FALSE(cafe->TalkBut->isHidden());
}

TEST_F(RoomVoiceTest, HotkeyTogglesTheMediaRoomWithTheButtonsGuards) {
    Hotkey().Register(TResForm::MicHotkeyId, 123, GlobalHotkey::Alt);
    TChatForm* form = Enter("Lobby", "2");
    ConnectVoice(form);
    ASSERT_FALSE(form->TalkBut->isEnabled());
    EXPECT_TRUE(Hotkey().Press(123, GlobalHotkey::Alt));  // admin voice, no mic: ignored
    EXPECT_TRUE(SentNames().empty());

    ServerSays(cmd::Encode(cmd::SetMicToClient{"alice"}));
    Hotkey().Press(123, GlobalHotkey::Alt);
    EXPECT_EQ(SentNames(), (std::vector<std::string>{"SetMic", "MicON"}));
    EXPECT_TRUE(form->Capture()->Running());
    Hotkey().Press(123, GlobalHotkey::Alt);
    EXPECT_EQ(SentNames(), std::vector<std::string>{"DelMic"});
    EXPECT_FALSE(form->Capture()->Running());
    EXPECT_FALSE(form->TalkBut->isEnabled());

    // The current room is a second window: it has no voice to toggle.
    ServerSays(cmd::Encode(cmd::DelMicToClient{"alice"}) +
               cmd::Encode(cmd::SetVoiceType{.voiceType = "1", .room = "Lobby"}));
    ASSERT_TRUE(form->TalkBut->isEnabled());
    Enter("Den");
    Hotkey().Press(123, GlobalHotkey::Alt);
    EXPECT_TRUE(SentNames().empty());
}

TEST_F(RoomVoiceTest, WithoutAMicrophoneTheTalkButtonStaysOff) {
    audio.hasInput = false;
    TChatForm* form = Enter("Lobby");
    ConnectVoice(form);
    EXPECT_FALSE(form->TalkBut->isEnabled());
    EXPECT_FALSE(form->MMMixerSlider1->isEnabled());
    EXPECT_TRUE(form->VoiceBut->isEnabled());  // listening still works
    form->RecButClick();
    EXPECT_TRUE(SentNames().empty());
}

TEST_F(RoomVoiceTest, WithoutTheCodecLibraryTheVoiceButtonsAreDisabled) {
    // Nothing in the program folder, and the system's library left out.
    codec.FreeCodec();
    ASSERT_TRUE(UnloadCodecLibrary());
    struct Fallback {
        Fallback() { SetSystemCodecFallback(false); }
        ~Fallback() { SetSystemCodecFallback(true); }
    } noSystemLibrary;
    Hotkey().Register(TResForm::MicHotkeyId, 123, GlobalHotkey::Alt);
    TChatForm* form = Enter("Lobby");
    ConnectVoice(form);
    ServerSays(cmd::Encode(cmd::SetVoiceType{.voiceType = "1", .room = "Lobby"}));
    EXPECT_FALSE(CodecLibraryLoaded());
    EXPECT_FALSE(form->TalkBut->isEnabled());
    EXPECT_FALSE(form->VoiceBut->isEnabled());
    // Neither the button's action nor the hotkey starts anything.
    form->RecButClick();
    EXPECT_TRUE(Hotkey().Press(123, GlobalHotkey::Alt));
    EXPECT_TRUE(SentNames().empty());
    EXPECT_FALSE(form->Capture()->Running());
}

TEST_F(RoomVoiceTest, NoVoiceHidesTheAudioControlsButKeepsListening) {
    TChatForm* form = Enter("Lobby");
    MemoryMediaConnection* relay = ConnectVoice(form);
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "0010"}));
    EXPECT_TRUE(form->AudioPanel->isHidden());
    EXPECT_FALSE(form->MediaPanel->isHidden());
    EXPECT_FALSE(form->VoiceWanted);
    EXPECT_TRUE(relay->IsConnected());
    // Another restriction changing leaves the wish alone; lifting it brings the wish back.
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "1010"}));
    EXPECT_FALSE(form->VoiceWanted);
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "0000"}));
    EXPECT_TRUE(form->VoiceWanted);
    EXPECT_FALSE(form->AudioPanel->isHidden());
    // A wish turned off by the user survives an unrelated change.
    form->VoiceBut->click();
    ServerSays(cmd::Encode(cmd::SetRDot{"alice", "1000"}));
    EXPECT_FALSE(form->VoiceWanted);
    EXPECT_FALSE(relay->Active());
}

TEST_F(RoomVoiceTest, MixerSlidersAndTheEchoButtons) {
    TChatForm* plain = Enter("Lobby");
    EXPECT_TRUE(plain->SKButton2->isHidden());
    EXPECT_TRUE(plain->SKButton3->isHidden());
    plain->close();

    dm->Own.EchoAllowed = true;
    TChatForm* form = Enter("Den");
    EXPECT_FALSE(form->SKButton2->isHidden());
    form->MMMixerSlider1->setValue(40);
    form->MMMixerSlider3->setValue(70);
    EXPECT_DOUBLE_EQ(audio.lastInput->Volume(), 0.4);
    EXPECT_DOUBLE_EQ(audio.lastOutput->Volume(), 0.7);

    ASSERT_TRUE(ReverbIniExists(Path(QString()).toStdString()));
    EXPECT_EQ(form->SKButton2->text(), QStringLiteral("Echo On"));
    form->SKButton2->click();
    EXPECT_EQ(form->SKButton2->text(), QStringLiteral("Echo Off"));
    EXPECT_TRUE(form->Capture()->ReverbEnabled());
    EXPECT_EQ(form->Capture()->Reverb(),
              *LoadEchoPresetFromFile(Path(QString()).toStdString(), dm->Settings.EchoPresetName));
    form->SKButton2->click();
    EXPECT_EQ(form->SKButton2->text(), QStringLiteral("Echo On"));
    EXPECT_FALSE(form->Capture()->ReverbEnabled());

    form->SKButton3->click();
    ASSERT_NE(session->Echo().Form(), nullptr);
    EXPECT_TRUE(session->Echo().Form()->isVisible());
    session->Echo().Form()->close();
}

// Data/voiceproc.dat reaches the media room's player and microphone when its voice starts,
// and again whenever the Setup window's Voice page is saved.
TEST_F(RoomVoiceTest, VoiceChoicesComeFromSetup) {
    WriteFile(QStringLiteral("Data/voiceproc.dat"), "1\r\n1\r\n0\r\n");
    TChatForm* form = Enter("Lobby");
    EXPECT_TRUE(form->Player()->LowLatency());
    EXPECT_EQ(form->Player()->StartThreshold(), 2 * VoiceBlockBytes);
    EXPECT_TRUE(form->Capture()->Processing().NoiseSuppression());
    EXPECT_FALSE(form->Capture()->Processing().EchoCancellation());

    session->Hooks().showSetup();
    ASSERT_NE(SetupForm, nullptr);
    EXPECT_TRUE(SetupForm->LowLatencyBox->isChecked());
    EXPECT_TRUE(SetupForm->NoiseBox->isChecked());
    EXPECT_FALSE(SetupForm->EchoCancelBox->isChecked());
    SetupForm->LowLatencyBox->setChecked(false);
    SetupForm->NoiseBox->setChecked(false);
    SetupForm->EchoCancelBox->setChecked(true);
    SetupForm->VoiceSaveBut->click();
    EXPECT_EQ(ReadFile(QStringLiteral("Data/voiceproc.dat")), "0\r\n0\r\n1\r\n");
    EXPECT_FALSE(form->Player()->LowLatency());
    EXPECT_EQ(form->Player()->StartThreshold(), 64000);
    EXPECT_FALSE(form->Capture()->Processing().NoiseSuppression());
    EXPECT_TRUE(form->Capture()->Processing().EchoCancellation());
    SetupForm->close();
}

}  // namespace
}  // namespace tarnix::test
