// SPDX-License-Identifier: MIT
// The "Admins Pack" window on the in-memory server connection, its "Black List" page shown:
//   BM_BlackListRows/N   N RGetBlack rows in one frame into the grid's table and view
//                        (10,000 may take at most 12 times as long as 1,000)
// Run offscreen; scripts/bench prints the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <string>

#include "admin/Admin.h"
#include "admin/AdminWindows.h"
#include "client/Data.h"
#include "protocol/commands/Commands.h"
#include "shared/TwinClient.h"

namespace tarnix {
namespace {

// An administrator logged on with the window open on its black list.
class OpenAdmin {
public:
    OpenAdmin() {
        ShowAdmin(client_.Dm());
        window = AdminForm;
        window->Pages->setCurrentIndex(TAdminForm::BlackListPage);
        QApplication::processEvents();
    }
    ~OpenAdmin() {
        if (window) window->close();
        QApplication::processEvents();
    }

    void Say(const std::string& text) { client_.Say(text); }

    TAdminForm* window = nullptr;

private:
    bench::TwinClient client_{"root", "3"};
};

std::string BlackRows(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        cmd::Append(text, cmd::RGetBlack{.nickname = "banned_user_" + std::to_string(i),
                                         .ip = "10." + std::to_string(i / 65536 % 256) + "." +
                                               std::to_string(i / 256 % 256) + "." +
                                               std::to_string(i % 256),
                                         .date = "31122030",
                                         .mac = "00-11-22-33-44-55"});
    return text;
}

void BM_BlackListRows(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::string text = BlackRows(count);
    OpenAdmin admin;
    for (auto _ : state) {
        state.PauseTiming();
        admin.window->BlackRefreshClick();
        QApplication::processEvents();
        state.ResumeTiming();
        admin.Say(text);
        QApplication::processEvents();
        benchmark::DoNotOptimize(admin.window->BTable.RecordCount());
    }
    state.counters["rows"] = static_cast<double>(admin.window->BTable.RecordCount());
}

BENCHMARK(BM_BlackListRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnix
