// SPDX-License-Identifier: MIT
// The voice client and the capture chain on Qt Multimedia, against a private PulseAudio:
// what TDSVoiceClient plays reaches the default sink, and speech written into the
// microphone FIFO arrives as whole blocks on the UI thread, following the speech's envelope.
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "support/PulseAudioFixture.h"
#include "voice/DSVoiceClient.h"
#include "voice/QtAudioDevices.h"
#include "voice/VoiceCapture.h"

namespace tarnix::test {
namespace {

#define START_PULSE_OR_SKIP(pulse)              \
    std::string why;                            \
    PulseAudioDaemon* pulse = SharedPulse(why); \
    if (!pulse) {                               \
        if (PulseRequired()) FAIL() << why;     \
        GTEST_SKIP() << why;                    \
    }

// RMS of consecutive windows of 16-bit mono PCM.
std::vector<double> Envelope(const QByteArray& pcm, int window) {
    std::vector<double> out;
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    for (qsizetype at = 0; at + window <= n; at += window) {
        double sum = 0;
        for (int i = 0; i < window; ++i) sum += double(s[at + i]) * s[at + i];
        out.push_back(std::sqrt(sum / window));
    }
    return out;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b, std::size_t lag) {
    const std::size_t n = std::min(a.size(), b.size() > lag ? b.size() - lag : 0);
    if (n < 4) return 0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ma += a[i];
        mb += b[i + lag];
    }
    ma /= double(n);
    mb /= double(n);
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i + lag] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i + lag] - mb) * (b[i + lag] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

QByteArray ToneBlock(int index, double amplitude) {
    QByteArray b(VoiceBlockBytes, '\0');
    auto* s = reinterpret_cast<std::int16_t*>(b.data());
    const int samples = VoiceBlockBytes / 2;
    for (int i = 0; i < samples; ++i) {
        const double t = double(index * samples + i) / VoiceFormat.sampleRate;
        s[i] = static_cast<std::int16_t>(amplitude * std::sin(2 * std::numbers::pi * 700 * t));
    }
    return b;
}

TEST(PulseVoiceE2ETest, TheVoiceClientPlaysIntoTheDefaultSink) {
    START_PULSE_OR_SKIP(pulse);
    ASSERT_TRUE(pulse->StartRecording(VoiceFormat.sampleRate));
    QtAudioDevices devices;
    TDSVoiceClient client(devices.CreateOutput(VoiceFormat, VoiceBlockBytes));
    ASSERT_TRUE(client.HasOutput());

    // 24 blocks of a tone, the queue kept at the start threshold: a late timer on a loaded
    // machine must not make the player run dry.
    constexpr int kBlocks = 24;
    constexpr double kAmplitude = 8000;
    int sent = 0;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        if (sent < kBlocks &&
            client.PendingPcm().size() < TDSVoiceClient::StartBlocks * VoiceBlockBytes)
            client.AddPcm(ToneBlock(sent++, kAmplitude));
    });
    pace.start(20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return client.IsPlaying(); }, 10000));
    EXPECT_GE(sent, TDSVoiceClient::StartBlocks);  // not before the threshold
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sent == kBlocks && client.PendingPcm().isEmpty(); }, 20000));
    QTest::qWait(1500);  // the last halves, through the sink and the recorder
    client.StopPlayback();
    const QByteArray recorded = pulse->StopRecording();

    const auto env = Envelope(recorded, VoiceBlockBytes / 2);
    // The monitor records only while the sink runs: from the start of playback on.
    ASSERT_GE(env.size(), std::size_t{kBlocks});
    const double toneRms = kAmplitude / std::sqrt(2.0);
    int loud = 0;
    for (double e : env) loud += e > 0.6 * toneRms && e < 1.4 * toneRms;
    EXPECT_GE(loud, kBlocks - 4) << "windows with the tone's energy";
    EXPECT_LE(loud, kBlocks + 1);
}

TEST(PulseVoiceE2ETest, SpeechOnTheMicrophoneArrivesAsBlocksFollowingItsEnvelope) {
    START_PULSE_OR_SKIP(pulse);
    const QByteArray speech =
        PulseAudioDaemon::Speak(QStringLiteral("one. two. three. four. five. six."));
    ASSERT_GT(speech.size(), PulseAudioDaemon::PipeRate);  // more than half a second

    QtAudioDevices devices;
    VoiceCapture capture(devices.CreateInput(VoiceFormat, VoiceBlockBytes));
    ASSERT_TRUE(capture.Available());
    // The server's default source, not merely the first one listed (the pipe).
    EXPECT_EQ(capture.DeviceName(), QLatin1String(PulseAudioDaemon::MicrophoneDescription));

    QByteArray got;
    bool wholeBlocks = true;
    bool onUiThread = true;
    QObject::connect(&capture, &VoiceCapture::BlockReady, [&](const QByteArray& block) {
        wholeBlocks &= block.size() == VoiceBlockBytes;
        onUiThread &= QThread::currentThread() == QCoreApplication::instance()->thread();
        got += block;
    });
    ASSERT_TRUE(capture.Start());
    pulse->WriteMicrophone(speech);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pulse->MicrophoneDone(); }, 60000));
    // The speech and half of its trailing second, however late a loaded machine delivers them.
    const qsizetype want =
        (speech.size() / 2 * VoiceFormat.sampleRate / PulseAudioDaemon::PipeRate +
         VoiceFormat.sampleRate / 2) *
        2;
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.size() >= want; }, 20000)) << got.size();
    capture.Stop();

    EXPECT_TRUE(wholeBlocks);
    EXPECT_TRUE(onUiThread);
    // The speech's envelope in block-long windows against the captured blocks' envelope,
    // at the best delay of the path.
    const auto sent = Envelope(
        speech, PulseAudioDaemon::PipeRate * VoiceBlockBytes / VoiceFormat.BytesPerSecond());
    const auto heard = Envelope(got, VoiceBlockBytes / 2);
    ASSERT_GE(heard.size(), sent.size());
    double best = -1;
    for (std::size_t lag = 0; lag < 25; ++lag) best = std::max(best, Correlation(sent, heard, lag));
    EXPECT_GE(best, 0.8);
}

}  // namespace
}  // namespace tarnix::test
