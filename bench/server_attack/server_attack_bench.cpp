// SPDX-License-Identifier: MIT
// tarnixd under each attack of the end-to-end table (tests/e2e/bot/Attacks.h), plus a quiet
// run for comparison: a fresh server per row, the attack running while alice writes to bob
// every 50 ms for TARNIX_BENCH_SECONDS (default 4). Reported per row: the canary's latency
// p50, p99 and max in milliseconds, messages lost, and the server's largest resident
// memory (sampled every 20 ms) in MB. Goals: p99 <= 20 ms, max <= 100 ms, nothing lost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "bot/Attacks.h"
#include "bot/ProcessInfo.h"
#include "bot/TarnixdProcess.h"

namespace {

using namespace tarnix::testbot;

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

void RunRow(benchmark::State& state, const Attack* attack) {
    const char* env = std::getenv("TARNIX_BENCH_SECONDS");
    const int seconds = env && *env ? std::atoi(env) : 4;
    for (auto _ : state) {
        TarnixdProcess::Options options;
        options.config = AttackServerConfig();
        options.extraArgs = {"--seed-demo"};
        TarnixdProcess server(options);
        if (!server.Start()) {
            state.SkipWithError(server.Error().c_str());
            return;
        }
        const AttackTarget target{server.Ports().chat, server.Ports().http};
        std::atomic<bool> stop{false}, sampling{true};
        long maxRss = 0;
        std::thread sampler([&] {
            while (sampling) {
                maxRss = std::max(maxRss, ResidentKb(server.Pid()));
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        std::thread attacker([&] {
            if (attack) attack->run(target, stop);
        });
        const CanaryResult canary = RunCanary(target.chat, std::chrono::seconds(seconds));
        stop = true;
        attacker.join();
        sampling = false;
        sampler.join();
        if (!canary.error.empty()) {
            state.SkipWithError(canary.error.c_str());
            return;
        }
        state.counters["p50_ms"] = Percentile(canary.latencyMs, 0.50);
        state.counters["p99_ms"] = Percentile(canary.latencyMs, 0.99);
        state.counters["max_ms"] =
            canary.latencyMs.empty()
                ? 0
                : *std::max_element(canary.latencyMs.begin(), canary.latencyMs.end());
        state.counters["lost"] = canary.sent - canary.received;
        state.counters["rss_mb"] = static_cast<double>(maxRss) / 1024.0;
        state.counters["alive"] = server.Running() ? 1 : 0;
    }
}

int Register() {
    benchmark::RegisterBenchmark("Quiet", RunRow, nullptr)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    for (const Attack& attack : AttackTable())
        benchmark::RegisterBenchmark(attack.name, RunRow, &attack)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    return 0;
}
const int registered = Register();

}  // namespace

BENCHMARK_MAIN();
