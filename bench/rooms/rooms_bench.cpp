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
#include "shared/Bursts.h"

namespace tarnix {
namespace {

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
    const std::string text = bench::ChatOnLineBurst(members);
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
