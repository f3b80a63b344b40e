// SPDX-License-Identifier: MIT
// Mouth to ear on loopback: a click every two seconds for a minute, from the microphone
// through the codec, a real tarnixd's voice relay and the listener's codec into the
// listener's player. The microphone is a clock that hands over a block every 6400 bytes
// (114.3 ms) as a capture device does; the loudspeaker is a paced twin of the sound device
// whose two halves are pulled one block at a time whenever a half has been played, so a
// block it pulls is heard one block later. A click is timed where it enters the microphone
// and where its first loud sample leaves the loudspeaker.
//
// The floor is the default start threshold: ten blocks (1.143 s) that every word waits
// before the listener plays it. Goals: the default path within 1.3 times the floor; low
// latency (two blocks, growing only on underruns) at most three blocks (343 ms).
//
// The held series put a proxy between the relay and the listener. tarnixd announces the
// proxy's port as its voice port; every ten seconds the proxy forwards nothing toward the
// listener for two seconds, then releases what it held at once. Beside our player they run a
// player with the older underrun rule: a half that comes due with too little audio keeps what
// it held and plays it again, and the queue is never trimmed. The figure that matters there
// is how long the latency stays raised after each hold.
//
// Each decoded block carries its number in its last three samples (quiet, far below a
// click), so a played half tells which microphone block it is: latency is known for every
// block, not only the clicks, and a half played again is not taken for new sound.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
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
constexpr std::int16_t kTagMagic = 2718;
const Clock::duration kBlockTime = std::chrono::duration_cast<Clock::duration>(
    Seconds(static_cast<double>(kBlockSamples) / kVoiceSampleRate));
const double kBlockSeconds = static_cast<double>(kBlockSamples) / kVoiceSampleRate;
// The link toward the listener is held this long, this often, the first time this far into
// the speech.
constexpr auto kHoldFirst = std::chrono::seconds(5);
constexpr auto kHoldEvery = std::chrono::seconds(10);
constexpr auto kHoldFor = std::chrono::seconds(2);

std::int16_t Sample(const char* pcm, int i) {
    return static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[2 * i]) |
                                     (static_cast<std::uint8_t>(pcm[2 * i + 1]) << 8));
}
void SetSample(char* pcm, int i, std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    pcm[2 * i] = static_cast<char>(u & 0xFF);
    pcm[2 * i + 1] = static_cast<char>(u >> 8);
}

void TagBlock(std::string& pcm, std::int64_t k) {
    SetSample(pcm.data(), kBlockSamples - 3, kTagMagic);
    SetSample(pcm.data(), kBlockSamples - 2, static_cast<std::int16_t>(k % 2000));
    SetSample(pcm.data(), kBlockSamples - 1, static_cast<std::int16_t>(k / 2000));
}
std::optional<std::int64_t> BlockTag(const char* pcm) {
    if (Sample(pcm, kBlockSamples - 3) != kTagMagic) return std::nullopt;
    return Sample(pcm, kBlockSamples - 2) +
           2000 * static_cast<std::int64_t>(Sample(pcm, kBlockSamples - 1));
}

// The latest click that starts at or before the end of block k (a click near a block's end
// may come out of the codec in the next block), or -1.
int ClickOf(std::int64_t k) {
    const std::int64_t last = (k + 1) * kBlockSamples - 1 - kFirstClick;
    return last < 0 ? -1 : static_cast<int>(last / kClickEvery);
}

// The loudspeaker: two halves that keep what they were last given, pulled in real time by
// PullDue() calls the benchmark makes when due. Records when each microphone block first
// plays and when each click's first loud sample does.
class PacedOutput final : public AudioOutput {
public:
    bool Start(BlockSource source) override {
        source_ = std::move(source);
        active_ = true;
        const Clock::time_point now = Clock::now();
        next_ = 0;
        Pull(now);               // plays at once
        Pull(now + kBlockTime);  // then the second half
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
            Pull(nextPull_ + kBlockTime);
            nextPull_ += kBlockTime;
        }
    }
    std::map<std::int64_t, Clock::time_point> blockPlayed;  // first play of each block
    std::map<int, Clock::time_point> clickHeard;

private:
    void Pull(Clock::time_point playsAt) {
        std::string& half = halves_[next_];
        next_ ^= 1;
        source_(half.data(), VoiceBlockBytes);
        const std::optional<std::int64_t> k = BlockTag(half.data());
        if (!k || blockPlayed.count(*k)) return;  // silence, or a half played again
        blockPlayed[*k] = playsAt;
        const int click = ClickOf(*k);
        if (click < 0 || clickHeard.count(click)) return;
        for (int i = 0; i < kBlockSamples; ++i) {
            if (std::abs(Sample(half.data(), i)) < kHeard) continue;
            clickHeard[click] = playsAt + std::chrono::duration_cast<Clock::duration>(
                                              Seconds(static_cast<double>(i) / kVoiceSampleRate));
            break;
        }
    }

    BlockSource source_;
    std::string halves_[2] = {std::string(VoiceBlockBytes, '\0'),
                              std::string(VoiceBlockBytes, '\0')};
    int next_ = 0;
    bool active_ = false;
    double volume_ = 1;
    Clock::time_point nextPull_;
};

// The older underrun rule, for comparison only: ten blocks before the start, a half that
// comes due with less than a block queued keeps (and plays again) what it held, and the queue
// is never trimmed.
class RepeatingPlayer {
public:
    explicit RepeatingPlayer(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}
    void AddPcm(QByteArrayView pcm) {
        pending_.append(pcm.data(), pcm.size());
        if (pending_.size() >= TDSVoiceClient::StartBlocks * VoiceBlockBytes && !output_->Active())
            output_->Start([this](char* half, int bytes) {
                if (pending_.size() < bytes) {
                    if (!dry_) ++underruns_;
                    dry_ = true;
                    return;
                }
                std::memcpy(half, pending_.constData(), static_cast<std::size_t>(bytes));
                pending_.remove(0, bytes);
                dry_ = false;
            });
    }
    // Times the queue ran dry while playing, as TDSVoiceClient counts them.
    int Underruns() const { return underruns_; }

private:
    std::unique_ptr<AudioOutput> output_;
    QByteArray pending_;
    int underruns_ = 0;
    bool dry_ = false;
};

// A loopback proxy in front of the voice relay. Toward the relay everything passes at once;
// toward the listener nothing passes inside the hold windows, and what was held goes out
// when a window ends. It reads the relay all the while, so the relay never sees a slow
// listener.
class HoldingProxy {
public:
    explicit HoldingProxy(std::uint16_t upstreamPort = 0) : upstream_(upstreamPort) {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 4) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            ::close(listen_);
            listen_ = -1;
            return;
        }
        port_ = ntohs(a.sin_port);
    }
    ~HoldingProxy() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int fd : {listen_, client_, relay_})
            if (fd >= 0) ::close(fd);
    }
    std::uint16_t Port() const { return port_; }
    // Starts forwarding to the relay's real port.
    void Run(std::uint16_t relayPort) {
        upstream_ = relayPort;
        thread_ = std::thread([this] { Loop(); });
    }
    // Hold windows start at first, first + every, ... and last `length` each.
    void Schedule(Clock::time_point first) { firstHold_ = first.time_since_epoch().count(); }

private:
    bool Holding(Clock::time_point now) const {
        const Clock::time_point first{Clock::duration(firstHold_.load())};
        if (first.time_since_epoch().count() == 0 || now < first) return false;
        return (now - first) % kHoldEvery < kHoldFor;
    }
    static bool SendAll(int fd, std::string& out) {
        while (!out.empty()) {
            const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) return errno == EAGAIN || errno == EWOULDBLOCK;
            out.erase(0, static_cast<std::size_t>(n));
        }
        return true;
    }
    void Loop() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) break;
        }
        if (stop_) return;
        client_ = ::accept(listen_, nullptr, nullptr);
        relay_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(upstream_);
        if (client_ < 0 || ::connect(relay_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
            return;
        const int one = 1;
        ::setsockopt(client_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ::setsockopt(relay_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string toRelay, toClient;
        char buf[65536];
        while (!stop_) {
            const Clock::time_point now = Clock::now();
            const bool holding = Holding(now);
            pollfd p[2] = {{client_, POLLIN, 0}, {relay_, POLLIN, 0}};
            if (!toClient.empty() && !holding) p[0].events |= POLLOUT;
            if (!toRelay.empty()) p[1].events |= POLLOUT;
            // Wake at the latest when a hold ends.
            if (::poll(p, 2, holding ? 1 : 20) < 0) break;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
                const ssize_t n = ::recv(p[i].fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n <= 0) return;
                (i == 0 ? toRelay : toClient).append(buf, static_cast<std::size_t>(n));
            }
            if (!SendAll(relay_, toRelay)) return;
            if (!Holding(Clock::now()) && !SendAll(client_, toClient)) return;
        }
    }

    int listen_ = -1, client_ = -1, relay_ = -1;
    std::uint16_t port_ = 0, upstream_;
    std::atomic<Clock::rep> firstHold_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The microphone's block k: silence, with a click where one falls.
std::string MicBlock(std::int64_t k) {
    std::string pcm(VoiceBlockBytes, '\0');
    for (int i = 0; i < kBlockSamples; ++i) {
        const std::int64_t n = k * kBlockSamples + i - kFirstClick;
        if (n < 0 || n % kClickEvery >= kClickLength) continue;
        SetSample(pcm.data(), i,
                  static_cast<std::int16_t>(
                      20000 * std::sin(2 * M_PI * 1000 * static_cast<double>(n % kClickEvery) /
                                       kVoiceSampleRate)));
    }
    return pcm;
}

std::unique_ptr<Bot> Member(std::uint16_t port, const std::string& nick,
                            std::uint16_t* voicePort = nullptr) {
    auto bot = std::make_unique<Bot>();
    if (!bot->Connect(port)) return nullptr;
    const auto reply = bot->Login(nick, nick + "123");
    if (!reply || reply->result != "OK") return nullptr;
    if (voicePort) *voicePort = static_cast<std::uint16_t>(std::stoi("0" + reply->voicePort));
    bot->Send(cmd::JoinRoom{bot->Nick(), kGroup, kRoom, "", "0", ""});
    if (!bot->WaitFor<cmd::SetVoiceType>()) return nullptr;
    return bot;
}

double Percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

enum Policy { kDefault = 0, kLowLatency = 1, kRepeating = 2 };

template <class Player>
void Run(benchmark::State& state, Player& player, PacedOutput& device, MediaBot& mouth,
         MediaBot& ear, Bot& speaker, Bot& listener, SpeexCodec& encoder, SpeexCodec& decoder,
         HoldingProxy* proxy) {
    const std::int64_t blocks =
        static_cast<std::int64_t>(static_cast<double>(state.range(2)) / kBlockSeconds);
    const Clock::time_point start = Clock::now();
    if (proxy) proxy->Schedule(start + kHoldFirst);
    std::int64_t k = 0, received = 0;
    Clock::time_point nextKeepAlive = start + std::chrono::seconds(1);
    // Until the last block has played (a player that repeats adds seconds), at most 20 s more.
    const Clock::time_point cap = start + kBlockTime * blocks + std::chrono::seconds(20);
    while (!device.blockPlayed.count(blocks - 1) && Clock::now() < cap) {
        const Clock::time_point now = Clock::now();
        if (k < blocks && now >= start + kBlockTime * (k + 1)) {
            mouth.SendPayload(encoder.EncodeBlock(MicBlock(k)));
            ++k;
        }
        device.PullDue(now);
        QCoreApplication::processEvents();
        if (now >= nextKeepAlive) {
            speaker.Collect(std::chrono::milliseconds(0));
            listener.Collect(std::chrono::milliseconds(0));
            nextKeepAlive += std::chrono::seconds(1);
        }
        // A tick of 2 ms (the receive rounds shorter waits down to nothing): what is due, the
        // player's start timer included, runs at most that late.
        for (const std::string& payload : ear.Receive(1, std::chrono::milliseconds(2))) {
            std::string pcm = decoder.DecodeBlock(payload);
            if (static_cast<int>(pcm.size()) != VoiceBlockBytes) continue;
            TagBlock(pcm, received++);
            player.AddPcm(QByteArrayView(pcm.data(), static_cast<qsizetype>(pcm.size())));
        }
    }
    if (received != blocks) {
        const std::string why = "received " + std::to_string(received) + " of " +
                                std::to_string(blocks) +
                                " blocks: the block numbers would be wrong";
        state.SkipWithError(why.c_str());
        return;
    }

    // Clicks: mouth-to-ear.
    std::vector<double> clicks;
    const int spoken = ClickOf(blocks - 1) + 1;
    for (const auto& [c, at] : device.clickHeard) {
        const Clock::time_point said =
            start + std::chrono::duration_cast<Clock::duration>(
                        Seconds(static_cast<double>(kFirstClick + std::int64_t{c} * kClickEvery) /
                                kVoiceSampleRate));
        clicks.push_back(Seconds(at - said).count());
    }
    // Blocks: from the microphone's first sample of the block to the loudspeaker's.
    std::vector<std::pair<double, double>> trace;  // (spoken at, latency), in seconds
    for (const auto& [b, at] : device.blockPlayed)
        trace.emplace_back(static_cast<double>(b) * kBlockSeconds,
                           Seconds(at - start).count() - static_cast<double>(b) * kBlockSeconds);
    std::vector<double> sorted = clicks;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (double l : sorted) sum += l;
    const double floor = TDSVoiceClient::StartBlocks * kBlockSeconds;
    state.counters["clicks"] = static_cast<double>(sorted.size());
    state.counters["clicks_lost"] = spoken - static_cast<double>(sorted.size());
    state.counters["mean_ms"] =
        sorted.empty() ? 0 : sum / static_cast<double>(sorted.size()) * 1000;
    state.counters["p50_ms"] = Percentile(sorted, 0.5) * 1000;
    state.counters["p99_ms"] = Percentile(sorted, 0.99) * 1000;
    state.counters["max_ms"] = sorted.empty() ? 0 : sorted.back() * 1000;
    state.counters["max_blocks"] = sorted.empty() ? 0 : sorted.back() / kBlockSeconds;
    state.counters["max_per_floor"] = sorted.empty() ? 0 : sorted.back() / floor;
    state.counters["underruns"] = player.Underruns();
    state.counters["blocks_lost"] = static_cast<double>(blocks) - static_cast<double>(trace.size());
    // The same per block (every 114 ms, not every 2 s), from the block's first sample.
    std::vector<double> perBlock;
    for (const auto& [said, l] : trace) perBlock.push_back(l);
    std::sort(perBlock.begin(), perBlock.end());
    state.counters["blk_p50_ms"] = Percentile(perBlock, 0.5) * 1000;
    state.counters["blk_p99_ms"] = Percentile(perBlock, 0.99) * 1000;
    state.counters["blk_max_ms"] = perBlock.empty() ? 0 : perBlock.back() * 1000;
    state.SetIterationTime(sorted.empty() ? 0 : sorted.back());
    if (!proxy) return;

    // After each hold: how long, from its end, the blocks keep more latency than before the
    // first hold (by more than half a block). A hold never recovered from counts as raised
    // until the next one (or the end of the speech).
    std::vector<double> before;
    const double firstHold = Seconds(kHoldFirst).count();
    for (const auto& [said, l] : trace)
        if (said + 0.5 < firstHold) before.push_back(l);
    std::sort(before.begin(), before.end());
    const double baseline = Percentile(before, 0.5);
    double raisedSum = 0, raisedMax = 0;
    int holds = 0, unrecovered = 0;
    const double speech = static_cast<double>(blocks) * kBlockSeconds;
    for (double h = firstHold; h < speech; h += Seconds(kHoldEvery).count(), ++holds) {
        const double released = h + Seconds(kHoldFor).count();
        const double next = std::min(h + Seconds(kHoldEvery).count(), speech);
        double raised = next - released;
        bool recovered = false;
        for (const auto& [said, l] : trace) {
            if (said < h || said >= next || said + l < released) continue;
            if (l <= baseline + kBlockSeconds / 2) {
                raised = std::max(0.0, said + l - released);  // when it played
                recovered = true;
                break;
            }
        }
        if (!recovered) ++unrecovered;
        raisedSum += raised;
        raisedMax = std::max(raisedMax, raised);
    }
    double endSum = 0;
    int endCount = 0;
    for (const auto& [said, l] : trace)
        if (said >= speech - 2) endSum += l, ++endCount;
    state.counters["base_ms"] = baseline * 1000;
    state.counters["raised_mean_ms"] = holds ? raisedSum / holds * 1000 : 0;
    state.counters["raised_max_ms"] = raisedMax * 1000;
    state.counters["holds_unrecovered"] = unrecovered;
    state.counters["end_extra_ms"] = endCount ? (endSum / endCount - baseline) * 1000 : 0;
}

// Arguments: policy (0 our default, 1 our low latency, 2 the repeating rule), the link to the
// listener held (0/1), seconds of speech.
void BM_MouthToEar(benchmark::State& state) {
    const auto policy = static_cast<Policy>(state.range(0));
    const bool held = state.range(1) != 0;
    std::optional<HoldingProxy> proxy;
    TarnixdProcess::Options options;
    options.extraArgs = {"--seed-demo"};
    if (held) {
        proxy.emplace();
        if (proxy->Port() == 0) {
            state.SkipWithError("the proxy could not listen");
            return;
        }
        options.config = "[relay]\nvoice_port=" + std::to_string(proxy->Port()) + "\n";
    }
    TarnixdProcess server(options);
    if (!server.Start()) {
        state.SkipWithError(server.Error().c_str());
        return;
    }
    if (proxy) proxy->Run(server.Ports().voice);
    std::uint16_t announced = 0;
    auto speaker = Member(server.ChatPort(), "alice");
    auto listener = Member(server.ChatPort(), "bob", &announced);
    if (!speaker || !listener) {
        state.SkipWithError("the bots could not enter the room");
        return;
    }
    if (announced != (proxy ? proxy->Port() : server.Ports().voice)) {
        state.SkipWithError("tarnixd announced another voice port");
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
        !mouth.Handshake({kRoom, speaker->UserId(), speaker->Nick()}) || !ear.Connect(announced) ||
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
    for (auto _ : state) {
        auto output = std::make_unique<PacedOutput>();
        PacedOutput& device = *output;
        if (policy == kRepeating) {
            RepeatingPlayer player(std::move(output));
            Run(state, player, device, mouth, ear, *speaker, *listener, encoder, decoder,
                proxy ? &*proxy : nullptr);
        } else {
            TDSVoiceClient player(std::move(output));
            player.SetLowLatency(policy == kLowLatency);
            Run(state, player, device, mouth, ear, *speaker, *listener, encoder, decoder,
                proxy ? &*proxy : nullptr);
        }
    }
}

BENCHMARK(BM_MouthToEar)
    ->ArgNames({"policy", "held", "seconds"})
    ->Args({kDefault, 0, 60})
    ->Args({kLowLatency, 0, 60})
    ->Args({kDefault, 1, 60})
    ->Args({kLowLatency, 1, 60})
    ->Args({kRepeating, 1, 60})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The player may use Qt timers: a core application for them.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
