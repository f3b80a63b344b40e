// SPDX-License-Identifier: MIT
// OnLine bursts through MainClientRead into AUserTable and the contact tree, with a tree
// view attached. The cost per user must stay flat from 1,000 to 10,000 users (nickname
// lookups are hashed) and views must hear of a burst once, not once per command.
//   BM_OnLineBurstOneBody/N     the server's answer to GetAllOnLine: N commands, one frame
//   BM_OnLineBurstManyBodies/N  N presence broadcasts, one frame each, arriving in socket
//                               reads of up to 64 KiB
// Counters: "model_signals" = row/reset notifications the view received per burst.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <memory>
#include <string>
#include <vector>

#include "client/Data.h"
#include "contacts/ContactTreeModel.h"
#include "dispatch/Dispatcher.h"
#include "protocol/Envelope.h"
#include "protocol/pub.h"
#include "session/Session.h"
#include "shared/Bursts.h"
#include "support/MemoryConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedDialogs.h"

namespace tarnix {
namespace {

// Fields are destroyed in reverse order. The view goes first, then the session, and only then the
// connection, dialogs, sound player and directory whose addresses the session was given.
struct Client {
    QTemporaryDir dir;
    MemoryConnection conn;
    ScriptedDialogs dialogs;
    RecordingSoundPlayer sound;
    std::unique_ptr<Session> session;
    TDM* dm = nullptr;
    std::unique_ptr<QTreeView> view;
    int notifications = 0;

    Client() {
        TDMServices services;
        // The program directory is the temporary directory with a trailing slash appended.
        services.programDir = dir.path() + QLatin1Char('/');
        services.connection = &conn;
        services.dialogs = &dialogs;
        services.sound = &sound;
        session = std::make_unique<Session>(services);
        // Presence handlers are registered on the session's handler table before any read is
        // delivered.
        RegisterPresenceHandlers(session->Handlers());
        dm = &session->Dm();
        dm->Own.OwnName = "me";
        ContactTreeModel& tree = dm->ContactTree();
        // Group rows exist before the view is attached, so expandAll opens them.
        tree.CreateGroupRows(QStringLiteral("Online"), QStringLiteral("Contacts"));
        view = std::make_unique<QTreeView>();
        view->setModel(&tree);
        view->expandAll();
        view->resize(250, 600);
        // The view is shown so that processEvents in the timed loop does real layout and painting.
        view->show();
        // Each rowsInserted, rowsRemoved, modelReset or dataChanged signal counts as one
        // notification. The total is how often the view heard of a burst.
        auto count = [this] { ++notifications; };
        QObject::connect(&tree, &QAbstractItemModel::rowsInserted, count);
        QObject::connect(&tree, &QAbstractItemModel::rowsRemoved, count);
        QObject::connect(&tree, &QAbstractItemModel::modelReset, count);
        QObject::connect(&tree, &QAbstractItemModel::dataChanged, count);
    }
    // Reset runs outside the timing. It clears the user table and the online group, then processes
    // events so the view handles the clear before the next burst. Zeroing the counter last drops
    // the removal signals.
    void Reset() {
        dm->Tables.AUserTable.Clear();
        dm->ContactTree().ClearOnlineGroup();
        QCoreApplication::processEvents();
        notifications = 0;
    }
};

// Frame bodies as they come off the socket.
std::string Body(const std::string& text) { return WrapEnvelope(text).substr(FrameHeaderSize); }

void BM_OnLineBurstOneBody(benchmark::State& state) {
    Client client;
    const int n = static_cast<int>(state.range(0));
    std::string text;
    for (int i = 0; i < n; ++i) text += bench::OnLineCommand(i);
    // The body is built once. It holds n commands in one envelope with the frame header stripped,
    // which is the form DeliverRead takes.
    const std::string body = Body(text);
    double notificationsPerBurst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        client.Reset();
        state.ResumeTiming();
        client.conn.DeliverRead({body});
        QCoreApplication::processEvents();  // the view lays out and paints once
        // Only the last iteration's count survives to the counter.
        notificationsPerBurst = client.notifications;
    }
    // Checked after timing: the online group must hold all n users, or the run is reported as an
    // error.
    if (client.dm->ContactTree().UserCount(ContactTreeModel::Group::Online) != n)
        state.SkipWithError("burst did not reach the tree");
    state.counters["model_signals"] = notificationsPerBurst;
    // Inverting an iteration-invariant rate gives time per user. For example, 10 ms per iteration
    // with n = 1000 reports 10,000 ns.
    state.counters["per_user_ns"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    // Together with Complexity(), this lets the library fit how the time grows between 1,000 and
    // 10,000.
    state.SetComplexityN(n);
}
BENCHMARK(BM_OnLineBurstOneBody)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_OnLineBurstManyBodies(benchmark::State& state) {
    Client client;
    const int n = static_cast<int>(state.range(0));
    // Starts with one empty read that the first body goes into.
    std::vector<std::vector<std::string>> reads(1);
    std::size_t readBytes = 0;
    for (int i = 0; i < n; ++i) {
        std::string body = Body(bench::OnLineCommand(i));
        // A new read starts when this frame would push the current one past 65536 bytes. Header
        // bytes are counted because each frame carries one on the socket, even though the bodies
        // are delivered without it.
        if (readBytes + body.size() + FrameHeaderSize > 65536) {
            reads.emplace_back();
            readBytes = 0;
        }
        readBytes += body.size() + FrameHeaderSize;
        reads.back().push_back(std::move(body));
    }
    double notificationsPerBurst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        client.Reset();
        state.ResumeTiming();
        // Every read is delivered before events are processed, so the view sees the whole burst at
        // once.
        for (const auto& read : reads) client.conn.DeliverRead(read);
        QCoreApplication::processEvents();
        notificationsPerBurst = client.notifications;
    }
    if (client.dm->ContactTree().UserCount(ContactTreeModel::Group::Online) != n)
        state.SkipWithError("burst did not reach the tree");
    state.counters["model_signals"] = notificationsPerBurst;
    state.counters["reads"] = static_cast<double>(reads.size());
    state.counters["per_user_ns"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
    state.SetComplexityN(n);
}
BENCHMARK(BM_OnLineBurstManyBodies)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace tarnix
