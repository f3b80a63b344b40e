// SPDX-License-Identifier: MIT
// Mouth to ear on loopback: a click every two seconds for a minute, from the microphone
// through the codec, a real tarnixd's voice relay and the listener's codec into the
// listener's player. The microphone is a clock that hands over a block every 6400 bytes
// (114.3 ms) as a capture device does; the loudspeaker is a paced twin of the sound device
// that pulls one block whenever one of its two halves has been played, so a block it pulls
// is heard one block later. A click is timed where it enters the microphone and where its
// first loud sample leaves the loudspeaker.
//
// The floor is the default start threshold: ten blocks (1.143 s) that every word waits
// before the listener plays it. Goals: the default path within 1.3 times the floor; low
// latency (two blocks, growing only on underruns) at most three blocks (343 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bot/Bot.h"
#include "bot/MediaBot.h"
#include "bot/TarnixdProcess.h"
#include "voice/DSVoiceClient.h"
#include "voice/SpeexCodec.h"

namespace {

using namespace tarnix;
using namespace tarnix::testbot;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr const char* kRoom = "Lobby";
constexpr const char* kGroup = "General";
constexpr int kBlockSamples = VoiceBlockBytes / 2;
constexpr int kClickEvery = 2 * kVoiceSampleRate;  // samples
constexpr int kFirstClick = kVoiceSampleRate / 2;
constexpr int kClickLength = 140;  // 5 ms of 1 kHz
constexpr int kHeard = 3000;       // a played sample this loud is the click
const Clock::duration kBlockTime = std::chrono::duration_cast<Clock::duration>(
    Seconds(static_cast<double>(kBlockSamples) / kVoiceSampleRate));

// The loudspeaker: two halves, pulled in real time by Pull() calls the benchmark makes when
// due. Records when each click's first loud sample starts to play.
class PacedOutput final : public AudioOutput {
public:
    bool Start(BlockSource source) override {
        source_ = std::move(source);
        active_ = true;
        const Clock::time_point now = Clock::now();
        PullAt(now, now);               // plays at once
        PullAt(now, now + kBlockTime);  // then the second half
        nextPull_ = now + kBlockTime;
        return true;
    }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }
    void SetVolume(double volume) override { volume_ = volume; }
    double Volume() const override { return volume_; }

    Clock::time_point NextPull() const { return active_ ? nextPull_ : Clock::time_point::max(); }
    // A half has been played out: its room is pulled, and plays after the other half.
    void PullDue(Clock::time_point now) {
        while (active_ && now >= nextPull_) {
            PullAt(nextPull_, nextPull_ + kBlockTime);
            nextPull_ += kBlockTime;
        }
    }
    std::vector<Clock::time_point> heard;

private:
    void PullAt(Clock::time_point, Clock::time_point playsAt) {
        std::string half(VoiceBlockBytes, '\0');
        source_(half.data(), VoiceBlockBytes);
        for (int i = 0; i < kBlockSamples; ++i) {
            const auto s = static_cast<std::int16_t>(
                static_cast<std::uint8_t>(half[2 * static_cast<std::size_t>(i)]) |
                (static_cast<std::uint8_t>(half[2 * static_cast<std::size_t>(i) + 1]) << 8));
            if (std::abs(s) >= kHeard) {
                const Clock::time_point at =
                    playsAt + std::chrono::duration_cast<Clock::duration>(
                                  Seconds(static_cast<double>(i) / kVoiceSampleRate));
                // One click spans a few milliseconds: only its start counts.
                if (heard.empty() || at - heard.back() > std::chrono::milliseconds(500))
                    heard.push_back(at);
                break;
            }
        }
    }

    BlockSource source_;
    bool active_ = false;
    double volume_ = 1;
    Clock::time_point nextPull_;
};

// The microphone's block k: silence, with a click where one falls.
std::string MicBlock(std::int64_t k) {
    std::string pcm(VoiceBlockBytes, '\0');
    for (int i = 0; i < kBlockSamples; ++i) {
        const std::int64_t n = k * kBlockSamples + i - kFirstClick;
        if (n < 0 || n % kClickEvery >= kClickLength) continue;
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(
            20000 *
            std::sin(2 * M_PI * 1000 * static_cast<double>(n % kClickEvery) / kVoiceSampleRate)));
        pcm[2 * static_cast<std::size_t>(i)] = static_cast<char>(v & 0xFF);
        pcm[2 * static_cast<std::size_t>(i) + 1] = static_cast<char>(v >> 8);
    }
    return pcm;
}

std::unique_ptr<Bot> Member(std::uint16_t port, const std::string& nick) {
    auto bot = std::make_unique<Bot>();
    if (!bot->Connect(port) || !bot->LoginOk(nick, nick + "123")) return nullptr;
    bot->Send(cmd::JoinRoom{bot->Nick(), kGroup, kRoom, "", "0", ""});
    if (!bot->WaitFor<cmd::SetVoiceType>()) return nullptr;
    return bot;
}

void BM_MouthToEar(benchmark::State& state) {
    const bool lowLatency = state.range(0) != 0;
    const double seconds = static_cast<double>(state.range(1));
    TarnixdProcess::Options options;
    options.extraArgs = {"--seed-demo"};
    TarnixdProcess server(options);
    if (!server.Start()) {
        state.SkipWithError(server.Error().c_str());
        return;
    }
    auto speaker = Member(server.ChatPort(), "alice");
    auto listener = Member(server.ChatPort(), "bob");
    if (!speaker || !listener) {
        state.SkipWithError("the bots could not enter the room");
        return;
    }
    speaker->Send("SetMic", {speaker->Nick(), kRoom, kGroup});
    if (!listener->WaitFor<cmd::SetMicToClient>(
            [&](const auto& c) { return c.nickname == speaker->Nick(); })) {
        state.SkipWithError("the speaker did not get the microphone");
        return;
    }
    MediaBot mouth, ear;
    if (!mouth.Connect(server.Ports().voice) ||
        !mouth.Handshake({kRoom, speaker->UserId(), speaker->Nick()}) ||
        !ear.Connect(server.Ports().voice) ||
        !ear.Handshake({kRoom, listener->UserId(), listener->Nick()})) {
        state.SkipWithError("no voice connection");
        return;
    }
    const std::string programDir =
        std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
    SpeexCodec encoder, decoder;
    if (!LoadCodecLibrary(programDir) || !encoder.InitEncoder() || !decoder.InitDecoder()) {
        state.SkipWithError("no codec library");
        return;
    }

    std::vector<double> latencies;
    int underruns = 0;
    for (auto _ : state) {
        auto output = std::make_unique<PacedOutput>();
        PacedOutput& device = *output;
        TDSVoiceClient player(std::move(output));
        player.SetLowLatency(lowLatency);
        std::vector<Clock::time_point> spoken;
        const Clock::time_point start = Clock::now();
        const auto blocks = static_cast<std::int64_t>(seconds * kVoiceSampleRate / kBlockSamples);
        std::int64_t k = 0;
        Clock::time_point nextKeepAlive = start + std::chrono::seconds(1);
        // A second more than the speech: the last click reaches the loudspeaker.
        const Clock::time_point end = start + kBlockTime * (blocks + 14);
        while (Clock::now() < end) {
            const Clock::time_point now = Clock::now();
            if (k < blocks && now >= start + kBlockTime * (k + 1)) {
                const std::string pcm = MicBlock(k);
                for (std::int64_t n = k * kBlockSamples; n < (k + 1) * kBlockSamples; ++n)
                    if (n >= kFirstClick && (n - kFirstClick) % kClickEvery == 0)
                        spoken.push_back(start +
                                         std::chrono::duration_cast<Clock::duration>(
                                             Seconds(static_cast<double>(n) / kVoiceSampleRate)));
                mouth.SendPayload(encoder.EncodeBlock(pcm));
                ++k;
            }
            device.PullDue(now);
            if (now >= nextKeepAlive) {
                speaker->Collect(std::chrono::milliseconds(0));
                listener->Collect(std::chrono::milliseconds(0));
                nextKeepAlive += std::chrono::seconds(1);
            }
            const Clock::time_point wake =
                std::min({start + kBlockTime * (k + 1), device.NextPull(), nextKeepAlive});
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
            for (const std::string& payload :
                 ear.Receive(1, std::max(wait, std::chrono::milliseconds(1)))) {
                const std::string pcm = decoder.DecodeBlock(payload);
                player.AddPcm(QByteArrayView(pcm.data(), static_cast<qsizetype>(pcm.size())));
            }
        }
        underruns += player.Underruns();
        for (std::size_t i = 0; i < std::min(spoken.size(), device.heard.size()); ++i)
            latencies.push_back(Seconds(device.heard[i] - spoken[i]).count());
        if (spoken.size() != device.heard.size()) {
            state.SkipWithError("a click was lost or one was heard that was not spoken");
            return;
        }
        state.SetIterationTime(latencies.empty() ? 0 : latencies.back());
    }
    std::sort(latencies.begin(), latencies.end());
    double sum = 0;
    for (double l : latencies) sum += l;
    const double floor = 10.0 * kBlockSamples / kVoiceSampleRate;
    const double mean = latencies.empty() ? 0 : sum / static_cast<double>(latencies.size());
    state.counters["clicks"] = static_cast<double>(latencies.size());
    state.counters["min_ms"] = latencies.empty() ? 0 : latencies.front() * 1000;
    state.counters["mean_ms"] = mean * 1000;
    state.counters["max_ms"] = latencies.empty() ? 0 : latencies.back() * 1000;
    state.counters["max_blocks"] =
        latencies.empty() ? 0 : latencies.back() * kVoiceSampleRate / kBlockSamples;
    state.counters["max_per_floor"] = latencies.empty() ? 0 : latencies.back() / floor;
    state.counters["underruns"] = underruns;
}

// Arguments: low latency (0/1), seconds of speech.
BENCHMARK(BM_MouthToEar)
    ->ArgNames({"low_latency", "seconds"})
    ->Args({0, 60})
    ->Args({1, 60})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
