// SPDX-License-Identifier: MIT
// The loudspeaker and microphone paths of the room on the scripted sound devices, and the
// mixer program button.
#include <gtest/gtest.h>
#include <signal.h>

#include <QSignalSpy>
#include <QThread>
#include <cmath>
#include <cstdint>
#include <functional>

#include "support/ScriptedAudio.h"
#include "support/WaitUntil.h"
#include "voice/DSVoiceClient.h"
#include "voice/MixerSetup.h"
#include "voice/ReverbIni.h"
#include "voice/VoiceCapture.h"

namespace tarnix {
namespace {

using test::ScriptedAudioInput;
using test::ScriptedAudioOutput;

constexpr int kBlock = VoiceBlockBytes;

QByteArray Block(char fill) { return QByteArray(kBlock, fill); }

struct Playback {
    Playback() {
        auto out = std::make_unique<ScriptedAudioOutput>(kBlock);
        device = out.get();
        client = std::make_unique<TDSVoiceClient>(std::move(out));
    }
    ScriptedAudioOutput* device;
    std::unique_ptr<TDSVoiceClient> client;
};

TEST(VoiceClientTest, PlaybackStartsAtTheThresholdAndAgainAfterAStop) {
    Playback p;
    EXPECT_EQ(p.client->StartThreshold(), 64000);
    p.client->AddPcm(QByteArray(63999, '\1'));
    EXPECT_FALSE(p.client->IsPlaying());
    EXPECT_EQ(p.device->Starts, 0);
    p.client->AddPcm(QByteArray(1, '\1'));  // the 64000th byte
    EXPECT_TRUE(p.client->IsPlaying());
    EXPECT_EQ(p.device->Starts, 1);
    EXPECT_EQ(p.client->PendingPcm().size(), 64000 - 2 * kBlock);  // the buffer's two halves

    p.client->StopPlayback();
    p.client->ClearPendingPcm();
    EXPECT_FALSE(p.client->IsPlaying());
    p.client->AddPcm(QByteArray(63999, '\2'));
    EXPECT_FALSE(p.client->IsPlaying());
    p.client->AddPcm(QByteArray(1, '\2'));
    EXPECT_TRUE(p.client->IsPlaying());
    EXPECT_EQ(p.device->Starts, 2);
}

TEST(VoiceClientTest, ARunDryHalfPlaysSilenceNotTheLastBlockAgain) {
    Playback p;
    for (char i = 1; i <= 10; ++i) p.client->AddPcm(Block(i));
    ASSERT_TRUE(p.client->IsPlaying());
    for (char i = 1; i <= 8; ++i) EXPECT_EQ(p.device->PlayBlock(), Block(i));
    EXPECT_EQ(p.client->Underruns(), 0);
    EXPECT_EQ(p.device->PlayBlock(), Block(9));  // the half after block 10 comes up empty
    EXPECT_EQ(p.client->Underruns(), 1);
    EXPECT_EQ(p.device->PlayBlock(), Block(10));
    // Nothing more arrived: silence, for as long as it lasts.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(p.device->PlayBlock(), Block('\0'));
    EXPECT_EQ(p.client->Underruns(), 1);
    // The next block plays as soon as its half comes due (after the one already buffered).
    p.client->AddPcm(Block(42));
    EXPECT_EQ(p.device->PlayBlock(), Block('\0'));
    EXPECT_EQ(p.device->PlayBlock(), Block('\0'));
    EXPECT_EQ(p.device->PlayBlock(), Block(42));
    EXPECT_TRUE(p.client->IsPlaying());
}

TEST(VoiceClientTest, AStallDoesNotAddLatencyForGood) {
    Playback p;
    for (char i = 1; i <= 10; ++i) p.client->AddPcm(Block(i));
    ASSERT_TRUE(p.client->IsPlaying());  // blocks 1 and 2 are in the device's buffer
    // The network held 12 blocks back and delivers them at once: up to threshold + 2
    // blocks may wait, beyond that the oldest go down to the threshold.
    p.client->AddPcm(Block(11));
    p.client->AddPcm(Block(12));
    EXPECT_EQ(p.client->PendingPcm().size(), 10 * kBlock);
    for (char i = 13; i <= 22; ++i) p.client->AddPcm(Block(i));
    EXPECT_EQ(p.client->PendingPcm().size(), 11 * kBlock);      // 13 blocks went down to 10, +1
    EXPECT_EQ(p.client->PendingPcm().left(kBlock), Block(12));  // the oldest went
    EXPECT_EQ(p.client->PendingPcm().right(kBlock), Block(22));
    EXPECT_EQ(p.device->PlayBlock(), Block(1));
    EXPECT_EQ(p.device->PlayBlock(), Block(2));
    EXPECT_EQ(p.device->PlayBlock(), Block(12));
}

TEST(VoiceClientTest, WithoutAnOutputDeviceEverythingDoesNothing) {
    TDSVoiceClient client(nullptr);
    EXPECT_FALSE(client.HasOutput());
    client.AddPcm(QByteArray(70000, '\1'));
    EXPECT_TRUE(client.PendingPcm().isEmpty());
    EXPECT_FALSE(client.StartPlayback());
    EXPECT_FALSE(client.IsPlaying());
    client.StopPlayback();
    client.SetVolume(50);
    EXPECT_EQ(client.Volume(), 0);

    Playback failing;
    failing.device->FailStart = true;
    failing.client->AddPcm(QByteArray(64000, '\1'));
    EXPECT_FALSE(failing.client->IsPlaying());
    failing.client->SetVolume(30);
    EXPECT_EQ(failing.client->Volume(), 30);
    EXPECT_DOUBLE_EQ(failing.device->Volume(), 0.3);
}

TEST(VoiceClientTest, LowLatencyStartsAfterTwoBlocksAndGrowsOnUnderruns) {
    Playback p;
    p.client->SetLowLatency(true);
    EXPECT_EQ(p.client->StartThreshold(), 2 * kBlock);
    p.client->AddPcm(Block(1));
    EXPECT_FALSE(p.client->IsPlaying());
    p.client->AddPcm(Block(2));
    ASSERT_TRUE(test::WaitUntil([&] { return p.client->IsPlaying(); }));
    EXPECT_EQ(p.device->PlayBlock(), Block(1));
    EXPECT_EQ(p.device->PlayBlock(), Block(2));  // ran dry: the next half was silence
    EXPECT_EQ(p.client->Underruns(), 1);
    // Now it waits for three blocks before playing on: two queued and the half playing.
    EXPECT_EQ(p.client->StartThreshold(), 3 * kBlock);
    p.client->AddPcm(Block(3));
    p.client->AddPcm(Block(4));
    EXPECT_EQ(p.device->PlayBlock(), Block('\0'));
    p.client->AddPcm(Block(5));
    EXPECT_EQ(p.device->PlayBlock(), Block('\0'));  // pulled while it was waiting
    EXPECT_EQ(p.device->PlayBlock(), Block(3));
    EXPECT_EQ(p.device->PlayBlock(), Block(4));
    EXPECT_EQ(p.device->PlayBlock(), Block(5));
    EXPECT_EQ(p.client->Underruns(), 2);
    EXPECT_EQ(p.client->StartThreshold(), 4 * kBlock);
    // The speaker stopped: a long silence gives the last growth back.
    for (int i = 0; i < 12; ++i) p.device->PlayBlock();
    EXPECT_EQ(p.client->StartThreshold(), 3 * kBlock);
    p.client->SetLowLatency(true);  // saved again in Setup: the growth stays
    EXPECT_EQ(p.client->StartThreshold(), 3 * kBlock);
    p.client->SetLowLatency(false);
    EXPECT_EQ(p.client->StartThreshold(), 64000);
}

// Low latency starts half a block after the threshold, so the device pulls each block half a
// block after it arrives instead of racing it; the default start stays immediate. What
// happens during the delay decides whether it starts at all.
TEST(VoiceClientTest, LowLatencyStartsHalfABlockAfterTheThreshold) {
    struct Case {
        const char* name;
        std::function<void(TDSVoiceClient&)> meanwhile;
        bool starts;
    };
    const Case cases[] = {
        {"nothing", [](TDSVoiceClient&) {}, true},
        {"a third block", [](TDSVoiceClient& c) { c.AddPcm(Block(3)); }, true},
        {"stopped", [](TDSVoiceClient& c) { c.StopPlayback(); }, false},
        {"emptied", [](TDSVoiceClient& c) { c.ClearPendingPcm(); }, false},
        {"low latency off", [](TDSVoiceClient& c) { c.SetLowLatency(false); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playback p;
        p.client->SetLowLatency(true);
        EXPECT_EQ(p.client->StartDelay(), std::chrono::milliseconds(57));
        p.client->AddPcm(Block(1));
        p.client->AddPcm(Block(2));
        EXPECT_FALSE(p.client->IsPlaying());
        c.meanwhile(*p.client);
        QTest::qWait(3 * static_cast<int>(p.client->StartDelay().count()));
        EXPECT_EQ(p.client->IsPlaying(), c.starts);
        EXPECT_EQ(p.device->Starts, c.starts ? 1 : 0);
        if (c.starts) {
            EXPECT_EQ(p.device->PlayBlock(), Block(1));
        }
    }
    Playback byDefault;
    byDefault.client->AddPcm(QByteArray(64000, '\1'));
    EXPECT_TRUE(byDefault.client->IsPlaying());
}

struct Capture {
    Capture() {
        auto in = std::make_unique<ScriptedAudioInput>(kBlock, QStringLiteral("mic"));
        device = in.get();
        capture = std::make_unique<VoiceCapture>(std::move(in));
    }
    ScriptedAudioInput* device;
    std::unique_ptr<VoiceCapture> capture;
};

QByteArray Samples(std::initializer_list<std::int16_t> values, int totalBytes) {
    QByteArray b(totalBytes, '\0');
    int i = 0;
    for (std::int16_t v : values) {
        b[i++] = static_cast<char>(v & 0xFF);
        b[i++] = static_cast<char>((v >> 8) & 0xFF);
    }
    return b;
}

TEST(VoiceCaptureTest, BlocksOfAnySizeArriveAsWholeBlocks) {
    Capture c;
    ASSERT_TRUE(c.capture->Available());
    QSignalSpy blocks(c.capture.get(), &VoiceCapture::BlockReady);
    QSignalSpy levels(c.capture.get(), &VoiceCapture::LevelChanged);
    c.device->Feed(QByteArray(100, '\1'));  // not started: nothing
    ASSERT_TRUE(c.capture->Start());
    const QByteArray sent = Samples({1200, -3000}, 10000) + QByteArray(2800, '\0');
    c.device->Feed(sent.left(10000));
    c.device->Feed(sent.mid(10000));
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0][0].toByteArray() + blocks[1][0].toByteArray(), sent);
    EXPECT_EQ(levels[0][0].toInt(), 3000);
    EXPECT_EQ(levels[1][0].toInt(), 0);
    c.capture->Stop();
    EXPECT_FALSE(c.capture->Running());
    c.device->Feed(QByteArray(kBlock, '\1'));
    EXPECT_EQ(blocks.size(), 2);
}

TEST(VoiceCaptureTest, TheReverbSitsBetweenMicrophoneAndSender) {
    Capture c;
    QSignalSpy blocks(c.capture.get(), &VoiceCapture::BlockReady);
    ASSERT_TRUE(c.capture->Start());
    const QByteArray impulse = Samples({10000}, kBlock);
    c.device->Feed(impulse);
    EXPECT_EQ(blocks.takeFirst()[0].toByteArray(), impulse);  // off: unchanged

    const auto simple = ReverbIni::Parse(DefaultReverbIniText()).Load("Simple Echo");
    ASSERT_TRUE(simple);
    c.capture->LoadReverb(*simple);
    c.capture->SetReverbEnabled(true);
    c.device->Feed(impulse);
    EXPECT_EQ(blocks.takeFirst()[0].toByteArray(), Samples({8000}, kBlock));
    EXPECT_EQ(c.capture->Reverb().description, "Simple Echo");
    EXPECT_FALSE(c.capture->TakeOverflow());

    c.capture->SetGain(VoiceCapture::MaxGain);  // twice as loud, into the boost
    c.capture->LoadReverb(*ReverbIni::Parse(DefaultReverbIniText()).Load("Heavy Bass Boost"));
    c.device->Feed(Samples({20000}, kBlock));
    EXPECT_EQ(blocks.takeFirst()[0].toByteArray(), Samples({32767}, kBlock));
    EXPECT_TRUE(c.capture->TakeOverflow());

    c.capture->SetVolume(40);
    EXPECT_EQ(c.capture->Volume(), 40);
    EXPECT_DOUBLE_EQ(c.device->Volume(), 0.4);
}

double Energy(const QByteArray& pcm) {
    double sum = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2) {
        const auto s = static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[i]) |
                                                 (static_cast<std::uint8_t>(pcm[i + 1]) << 8));
        sum += static_cast<double>(s) * s;
    }
    return sum;
}

// The player hands the loudspeaker every block, silence included, a block before it is heard;
// what it plays comes back into the microphone 60 ms later. With echo cancellation on, the
// captured blocks lose it.
TEST(VoiceCaptureTest, TheCancellerHearsWhatThePlayerPlays) {
    Playback p;
    Capture c;
    p.client->SetPlayedTap([&](const char* block, int bytes) {
        c.capture->Processing().Played(block, static_cast<std::size_t>(bytes));
    });
    c.capture->Processing().SetEchoCancellation(true);
    QSignalSpy blocks(c.capture.get(), &VoiceCapture::BlockReady);
    ASSERT_TRUE(c.capture->Start());
    p.client->SetLowLatency(true);
    std::uint32_t seed = 5;
    const int delay = 2 * 1680;  // bytes
    double in = 0, out = 0;
    for (int b = 0; b < 36; ++b) {
        QByteArray talk(kBlock, '\0');
        for (int i = 0; i < kBlock; i += 2) {
            seed = seed * 1664525u + 1013904223u;
            const auto v = static_cast<std::uint16_t>(
                static_cast<std::int16_t>(static_cast<int>(seed >> 16) % 12000 - 6000));
            talk[i] = static_cast<char>(v & 0xFF);
            talk[i + 1] = static_cast<char>(v >> 8);
        }
        // Every fifth block goes missing on the way: the player fills in silence.
        if (b % 5 != 4) p.client->AddPcm(talk);
        if (!p.client->IsPlaying() && p.client->PendingPcm().size() >= p.client->StartThreshold()) {
            ASSERT_TRUE(test::WaitUntil([&] { return p.client->IsPlaying(); }));
        }
        if (p.client->IsPlaying()) p.device->PlayBlock();
        QByteArray mic(kBlock, '\0');
        const QByteArray& played = p.device->Played;
        const qsizetype from = played.size() - kBlock - delay;
        for (int i = 0; i < kBlock; i += 2) {
            if (from + i < 0) continue;
            const auto s =
                static_cast<std::int16_t>(static_cast<std::uint8_t>(played[from + i]) |
                                          (static_cast<std::uint8_t>(played[from + i + 1]) << 8));
            const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(s / 2));
            mic[i] = static_cast<char>(v & 0xFF);
            mic[i + 1] = static_cast<char>(v >> 8);
        }
        c.device->Feed(mic);
        ASSERT_EQ(blocks.size(), 1);
        if (b >= 18) {
            in += Energy(mic);
            out += Energy(blocks.takeFirst()[0].toByteArray());
        } else {
            blocks.clear();
        }
    }
    ASSERT_GT(in, 0);
    // The canceller's own figures are the unit tests'; a reference out of step with the
    // loudspeaker (a block early, or the silent halves left out) takes nothing out.
    EXPECT_LT(10 * std::log10(out / in), -6.0);
}

TEST(VoiceCaptureTest, NoInputDeviceIsVisible) {
    VoiceCapture none(nullptr);
    EXPECT_FALSE(none.Available());
    EXPECT_FALSE(none.Start());
    EXPECT_FALSE(none.Running());
    EXPECT_EQ(none.Volume(), 0);

    test::ScriptedAudioDevices devices;
    devices.hasInput = false;
    VoiceCapture fromDevices(devices.CreateInput(VoiceFormat, kBlock));
    EXPECT_FALSE(fromDevices.Available());
}

bool Alive(qint64 pid) { return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0; }

TEST(MixerSetupTest, PressingAgainReopensOnlyItsOwnMixer) {
    QProcess other;  // a program of the same name that the button did not start
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(other.waitForStarted());
    qint64 second = 0;
    {
        MixerSetup mixer(QStringLiteral("sleep"), {QStringLiteral("60")});
        ASSERT_TRUE(mixer.Run());
        const qint64 first = mixer.ProcessId();
        EXPECT_TRUE(mixer.Running());
        ASSERT_TRUE(mixer.Run());
        second = mixer.ProcessId();
        EXPECT_NE(first, second);
        EXPECT_FALSE(Alive(first));
        EXPECT_TRUE(Alive(second));
        EXPECT_EQ(other.state(), QProcess::Running);
    }
    EXPECT_FALSE(Alive(second));  // the window that opened it is gone
    EXPECT_EQ(other.state(), QProcess::Running);
    other.kill();
    other.waitForFinished();

    MixerSetup missing(QStringLiteral("/nonexistent/mixer"));
    EXPECT_FALSE(missing.Run());
    EXPECT_FALSE(missing.Running());
}

}  // namespace
}  // namespace tarnix
