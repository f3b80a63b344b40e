// SPDX-License-Identifier: MIT
// The "Admins Pack" window on the in-memory server connection, its "Black List" page shown:
//   BM_BlackListRows/N   N RGetBlack rows in one frame into the grid's table and view
//                        (10,000 may take at most 12 times as long as 1,000)
// Run offscreen; scripts/bench prints the ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "admin/Admin.h"
#include "admin/AdminWindows.h"
#include "client/Data.h"
#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "session/Startup.h"
#include "support/MemoryConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedDialogs.h"

namespace tarnix {
namespace {

// An administrator logged on with the window open on its black list.
class OpenAdmin {
public:
    OpenAdmin() {
        const QString root = dir_.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Data"));
        QFile addr(root + QStringLiteral("Data/addr.dat"));
        if (addr.open(QIODevice::WriteOnly))
            addr.write("localhost\r\n127.0.0.1\r\n6000\r\n6001\r\n");
        addr.close();
        TDMServices services;
        services.programDir = root;
        services.connection = &conn_;
        services.dialogs = &dialogs_;
        services.sound = &sound_;
        session_ = std::make_unique<ClientSession>(services, nullptr, false);
        conn_.FinishConnect();
        Say(cmd::Encode(cmd::RLogin{.result = "OK",
                                    .nickname = "root",
                                    .password = "pw",
                                    .type = "3",
                                    .restrictions = "0000",
                                    .userId = "1"}));
        ShowAdmin(session_->Dm());
        window = AdminForm;
        window->Pages->setCurrentIndex(TAdminForm::BlackListPage);
        QApplication::processEvents();
    }
    ~OpenAdmin() {
        if (window) window->close();
        QApplication::processEvents();
    }

    void Say(const std::string& text) {
        const std::string frame = WrapEnvelope(text);
        conn_.Deliver(frame.substr(FrameHeaderSize));
        conn_.frames.clear();
    }

    TAdminForm* window = nullptr;

private:
    QTemporaryDir dir_;
    MemoryConnection conn_;
    ScriptedDialogs dialogs_;
    RecordingSoundPlayer sound_;
    std::unique_ptr<ClientSession> session_;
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
