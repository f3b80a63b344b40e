// SPDX-License-Identifier: MIT
// Room voice between two real clients through a real tarnixd, on the private PulseAudio
// daemon: the speaker is the client in this process (alice), its microphone the daemon's
// default source fed with espeak-ng speech; the listener (bob) is this same program started
// again in the listener role, playing into the default sink, which the test records.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomRegistry.h"
#include "support/LiveClientTest.h"
#include "support/PulseAudioFixture.h"
#include "support/WaitUntil.h"
#include "voice/DSVoiceClient.h"
#include "voice/QtAudioDevices.h"
#include "voice/VoiceCapture.h"

namespace tarnix::test {
namespace {

constexpr const char* kRoom = "Lobby";  // free voice
constexpr const char* kGroup = "General";
// Set in the listener's environment: the chat port, and the file whose appearance ends it.
constexpr const char* kListenerPortVar = "TARNIX_VOICE_LISTENER_PORT";
constexpr const char* kListenerStopVar = "TARNIX_VOICE_LISTENER_STOP";
constexpr const char* kListenerReady = "voice listener ready";

// RMS of windows of 16-bit mono PCM, one every hop samples.
std::vector<double> Envelope(const QByteArray& pcm, int window, int hop) {
    std::vector<double> out;
    const auto* s = reinterpret_cast<const std::int16_t*>(pcm.constData());
    const qsizetype n = pcm.size() / 2;
    for (qsizetype at = 0; at + window <= n; at += hop) {
        double sum = 0;
        for (int i = 0; i < window; ++i) sum += double(s[at + i]) * s[at + i];
        out.push_back(std::sqrt(sum / window));
    }
    return out;
}

// Pearson correlation of a[i] with b[i + lag] over their overlap (lag may be negative).
double Correlation(const std::vector<double>& a, const std::vector<double>& b, long lag) {
    std::vector<std::pair<double, double>> pairs;
    for (long i = 0; i < long(a.size()); ++i)
        if (i + lag >= 0 && i + lag < long(b.size())) pairs.emplace_back(a[i], b[i + lag]);
    if (pairs.size() < 8) return 0;
    double ma = 0, mb = 0;
    for (const auto& [x, y] : pairs) ma += x, mb += y;
    ma /= double(pairs.size());
    mb /= double(pairs.size());
    double sab = 0, saa = 0, sbb = 0;
    for (const auto& [x, y] : pairs) {
        sab += (x - ma) * (y - mb);
        saa += (x - ma) * (x - ma);
        sbb += (y - mb) * (y - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

bool Holds(TChatForm* form, const std::string& nick) {
    const MemberRow* row = form->Members()->Find(nick);
    return row && row->hasMic;
}

// A client with the real sound devices on the shared daemon.
class PulseClientTest : public LiveClientTest {
protected:
    void UsePulse() {
        std::string why;
        pulse_ = SharedPulse(why);
        if (!pulse_) {
            if (PulseRequired()) FAIL() << why;
            GTEST_SKIP() << why;
        }
    }
    void UseRealSound() { RoomVoice().devices = &devices_; }
    void TearDown() override {
        LiveClientTest::TearDown();
        RoomVoice().devices = nullptr;
    }

    PulseAudioDaemon* pulse_ = nullptr;
    QtAudioDevices devices_;
};

// The listener role, registered only in the process the speaker starts: bob logs on to the
// speaker's tarnixd, enters the room, says he is ready and plays what he hears until told
// to stop.
class VoiceListener final : public PulseClientTest {
public:
    // On the speaker's daemon, named by the PULSE_SERVER it inherits.
    void TestBody() override {
        chatPort_ = static_cast<std::uint16_t>(qEnvironmentVariableIntValue(kListenerPortVar));
        ASSERT_NO_FATAL_FAILURE(
            StartClientAs(6002, QStringLiteral("bob"), QStringLiteral("bob123")));
        UseRealSound();
        TChatForm* room =
            ClientEnters(kGroup, kRoom, [](TChatForm& form) { return form.VoiceConnected(); });
        ASSERT_NE(room, nullptr);
        std::printf("%s\n", kListenerReady);
        std::fflush(stdout);

        bool played = false;
        bool speaking = false;
        const QString stop = qEnvironmentVariable(kListenerStopVar);
        WaitUntil(
            [&] {
                played |= room->Player()->IsPlaying();
                const MemberRow* alice = room->Members()->Find("alice");
                speaking |= alice && alice->speaking;
                return QFile::exists(stop);
            },
            120000);
        EXPECT_TRUE(played);
        EXPECT_TRUE(speaking) << "the holder is shown speaking";
    }
};

[[maybe_unused]] const bool kListenerRole = [] {
    if (qEnvironmentVariableIsEmpty(kListenerPortVar)) return false;
    ::testing::RegisterTest("PulseRoomVoiceListener", "Listens", nullptr, nullptr, __FILE__,
                            __LINE__, []() -> PulseClientTest* { return new VoiceListener; });
    return true;
}();

class PulseRoomVoiceE2ETest : public PulseClientTest {
protected:
    void TearDown() override {
        if (listener_.state() != QProcess::NotRunning) {
            listener_.kill();
            listener_.waitForFinished(5000);
        }
        PulseClientTest::TearDown();
    }

    // Starts this program in the listener role; true once bob is in the room with voice.
    bool StartListener() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kListenerPortVar), QString::number(server_->ChatPort()));
        env.insert(QLatin1String(kListenerStopVar), stopFile());
        listener_.setProcessEnvironment(env);
        listener_.setProcessChannelMode(QProcess::SeparateChannels);
        listener_.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=PulseRoomVoiceListener.*")});
        if (!listener_.waitForStarted(10000)) return false;
        return WaitUntil(
                   [&] {
                       listenerOut_ += listener_.readAllStandardOutput();
                       return listenerOut_.contains(kListenerReady) ||
                              listener_.state() == QProcess::NotRunning;
                   },
                   60000) &&
               listenerOut_.contains(kListenerReady);
    }
    // Tells the listener to end; its exit code is its verdict.
    bool StopListener() {
        QFile(stopFile()).open(QIODevice::WriteOnly);
        WaitUntil([&] { return listener_.state() == QProcess::NotRunning; }, 30000);
        listenerOut_ += listener_.readAllStandardOutput();
        return listener_.state() == QProcess::NotRunning &&
               listener_.exitStatus() == QProcess::NormalExit && listener_.exitCode() == 0;
    }
    QString stopFile() const { return stopDir_.path() + QStringLiteral("/stop"); }

    QProcess listener_;
    QByteArray listenerOut_;
    QTemporaryDir stopDir_;
};

TEST_F(PulseRoomVoiceE2ETest, TheListenerPlaysWhatTheSpeakerSaysAndFallsSilentAfterIt) {
    ASSERT_NO_FATAL_FAILURE(UsePulse());
    // Cut inside the last word: the last blocks sent are loud, so a player that repeated its
    // last block after the speaker stopped would be heard.
    QByteArray speech = PulseAudioDaemon::Speak(
        QStringLiteral("one. two. three. four. five. six. seven. eight. nine."));
    ASSERT_GT(speech.size(), 4 * PulseAudioDaemon::PipeRate);
    speech.truncate(speech.size() * 9 / 10 / 2 * 2);

    ASSERT_NO_FATAL_FAILURE(StartServer());
    ASSERT_NO_FATAL_FAILURE(StartClientAsAlice(6001));
    UseRealSound();
    ASSERT_TRUE(StartListener()) << listenerOut_.toStdString();
    TChatForm* room =
        AliceEnters(kGroup, kRoom, [](TChatForm& form) { return form.VoiceConnected(); });
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(room->TalkBut->isEnabled());
    ASSERT_TRUE(pulse_->StartRecording(VoiceFormat.sampleRate));

    room->TalkBut->click();
    ASSERT_TRUE(WaitUntil([&] { return Holds(room, "alice"); }));
    ASSERT_TRUE(room->Capture()->Running());
    ASSERT_EQ(room->Capture()->DeviceName(),
              QLatin1String(PulseAudioDaemon::MicrophoneDescription));

    // Speak, then stop talking as soon as the speech has passed the pipe (its second of
    // silence follows, unheard), and record on for a while.
    pulse_->WriteMicrophone(speech);
    const int speechMs = int(1000LL * speech.size() / 2 / PulseAudioDaemon::PipeRate);
    QTest::qWait(speechMs + 400);
    room->TalkBut->click();
    ASSERT_TRUE(WaitUntil([&] { return !Holds(room, "alice"); }));
    QTest::qWait(2 * 1000 * TDSVoiceClient::StartBlocks * VoiceBlockBytes /
                 VoiceFormat.BytesPerSecond());
    const QByteArray heard = pulse_->StopRecording();
    EXPECT_TRUE(StopListener()) << listenerOut_.toStdString();

    // Envelopes in block-long windows every quarter block (29 ms), at the best delay of the
    // whole path: long windows bridge a short stall of a loaded machine.
    const int blockSamples = VoiceBlockBytes / 2;
    const int windowMs = 1000 * blockSamples / 4 / VoiceFormat.sampleRate;
    const auto atPipeRate = [](int samples) {
        return int(
            std::lround(double(samples) * PulseAudioDaemon::PipeRate / VoiceFormat.sampleRate));
    };
    const auto sent = Envelope(speech, atPipeRate(blockSamples), atPipeRate(blockSamples / 4));
    const auto got = Envelope(heard, blockSamples, blockSamples / 4);
    ASSERT_GE(got.size(), sent.size()) << heard.size() << " bytes recorded";
    double best = -1;
    long bestLag = 0;
    for (long lag = -long(sent.size()) / 2; lag < long(got.size()); ++lag) {
        const double c = Correlation(sent, got, lag);
        if (c > best) best = c, bestLag = lag;
    }
    RecordProperty("envelope_correlation", std::to_string(best));
    EXPECT_GE(best, 0.8) << "at a delay of " << bestLag * windowMs << " ms";

    // After the last sound sent, a block later at most, the listener is silent for good.
    const double peak = *std::max_element(got.begin(), got.end());
    const auto lastLoud = [&](const std::vector<double>& env, double level) {
        long last = -1;
        for (long i = 0; i < long(env.size()); ++i)
            if (env[i] > level) last = i;
        return last;
    };
    const long sentEnd = lastLoud(sent, 0.1 * *std::max_element(sent.begin(), sent.end()));
    const long heardEnd = lastLoud(got, 0.02 * peak);
    EXPECT_LE(heardEnd, sentEnd + bestLag + 4)
        << "sound " << (heardEnd - sentEnd - bestLag) * windowMs << " ms after the speech";
    EXPECT_LT(heardEnd + 8, long(got.size())) << "the recording ends in silence";
}

}  // namespace
}  // namespace tarnix::test
