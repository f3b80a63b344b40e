// SPDX-License-Identifier: MIT
// The client's floor rules on one room's member list, as the dispatcher runs them for each
// SetHand, SetMic and DelMic: N members, one holder and the same five raised hands at every
// size. 2,000 members may take at most 1.5 times as long as 200 (scripts/bench prints the
// ratio).
//   BM_ToggleHand/N   an ordinary member raises his hand and lowers it (to the end)
//   BM_GrantMic/N     the microphone goes back and forth between two members
//   BM_RevokeMic/N    a waiting member gets the microphone and gives it back (into line)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <string>

#include "rooms/Floor.h"
#include "rooms/MemberModel.h"

namespace tarnix {
namespace {

constexpr int Hands = 5;

// member0 holds the microphone, member1 to member5 wait with a hand up.
void Fill(MemberModel& model, int members) {
    model.BeginBatch();
    for (int i = 0; i < members; ++i) {
        model.AddMember({.nickname = "member" + std::to_string(i),
                         .userType = i % 3 == 0 ? "1" : "0",
                         .rights = "0000",
                         .hasMic = i == 0,
                         .handRaised = i > 0 && i <= Hands});
    }
    model.EndBatch();
}

FloorState State() {
    return {.ownName = "me", .room = "Lobby", .group = "General", .voiceType = "2"};
}

void BM_ToggleHand(benchmark::State& state) {
    MemberModel model;
    const int members = static_cast<int>(state.range(0));
    Fill(model, members);
    FloorState floor = State();
    const std::string who = "member" + std::to_string(members / 2);
    for (auto _ : state) {
        ToggleHand(model, floor, who);
        ToggleHand(model, floor, who);
    }
    benchmark::DoNotOptimize(model.HandCount());
}

void BM_GrantMic(benchmark::State& state) {
    MemberModel model;
    Fill(model, static_cast<int>(state.range(0)));
    FloorState floor = State();
    for (auto _ : state) {
        GrantMic(model, floor, "member1");
        GrantMic(model, floor, "member0");
    }
    benchmark::DoNotOptimize(model.RowOf("member0"));
}

void BM_RevokeMic(benchmark::State& state) {
    MemberModel model;
    Fill(model, static_cast<int>(state.range(0)));
    FloorState floor = State();
    RevokeMic(model, floor, "member0");
    for (auto _ : state) {
        GrantMic(model, floor, "member2");
        RevokeMic(model, floor, "member2");
    }
    benchmark::DoNotOptimize(model.RowOf("member2"));
}

BENCHMARK(BM_ToggleHand)->Arg(200)->Arg(2000);
BENCHMARK(BM_GrantMic)->Arg(200)->Arg(2000);
BENCHMARK(BM_RevokeMic)->Arg(200)->Arg(2000);

}  // namespace
}  // namespace tarnix

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
