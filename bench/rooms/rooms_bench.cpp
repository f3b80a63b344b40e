// SPDX-License-Identifier: MIT
// The answer to GetChatUsers (or a room filling up): N ChatOnLine commands in one
// transmission, split, decoded and added to a room's member model the way the dispatcher
// does it, inside one batch. The cost per member must stay flat: 2,000 members may take at
// most 12 times as long as 200 (scripts/bench prints the ratio).
//   BM_ChatOnLineBurst/N        with a tree view showing the model, laid out after the burst
//   BM_ChatOnLineBurstModel/N   the model alone
// The burst is in the server's order: the microphone holder, the raised hands, then arrivals,
// among them owners (inserted before the first ordinary member), moderators and invisible
// members.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeView>
#include <memory>
#include <string>

#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "rooms/MemberModel.h"

namespace tarnix {
namespace {

std::string Burst(int members) {
    std::string text;
    for (int i = 0; i < members; ++i) {
        cmd::ChatOnLine c;
        c.nickname = "member" + std::to_string(i);
        c.room = "Lobby";
        c.owner = i % 20 == 7 ? "1" : "0";
        c.type = i % 50 == 3 ? "2" : (i % 3 == 0 ? "1" : "0");
        c.restrictions = i % 40 == 9 ? "1000" : "0000";
        c.hand = i > 0 && i <= members / 20 ? "1" : "0";
        c.mic = i == 0 ? "1" : "0";
        c.color = std::to_string(i * 977 % 16777216);
        c.invisible = i % 100 == 42 ? "1" : "0";
        c.video = i % 7 == 0 ? "1" : "0";
        c.userId = std::to_string(1000 + i);
        cmd::Append(text, c);
    }
    return text;
}

void AddBurst(MemberModel& model, const std::string& text) {
    model.BeginBatch();
    Command command;
    cmd::ChatOnLine member;
    std::size_t pos = 0;
    while (SplitCommandAt(text, pos, command)) {
        if (cmd::Decode(command, member)) model.AddMember(MemberFromChatOnLine(member));
    }
    model.EndBatch();
}

void Run(benchmark::State& state, bool withView) {
    const int members = static_cast<int>(state.range(0));
    const std::string text = Burst(members);
    MemberModel model;
    std::unique_ptr<QTreeView> view;
    if (withView) {
        view = std::make_unique<QTreeView>();
        view->setHeaderHidden(true);
        view->setUniformRowHeights(true);
        view->setModel(&model);
        view->resize(185, 400);
        view->show();
    }
    for (auto _ : state) {
        state.PauseTiming();
        model.Clear();
        if (view) QApplication::processEvents();
        state.ResumeTiming();

        AddBurst(model, text);
        if (view) {
            view->doItemsLayout();
            QApplication::processEvents();
        }
        benchmark::DoNotOptimize(model.ListedCount());
    }
    state.counters["members"] = model.KnownCount();
    state.counters["per_member"] = benchmark::Counter(
        static_cast<double>(members),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ChatOnLineBurst(benchmark::State& state) { Run(state, true); }
void BM_ChatOnLineBurstModel(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_ChatOnLineBurst)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChatOnLineBurstModel)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnix

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
