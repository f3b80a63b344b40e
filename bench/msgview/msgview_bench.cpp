// SPDX-License-Identifier: MIT
// Run offscreen: QT_QPA_PLATFORM=offscreen ./msgview_bench
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include "messages/HtmlView.h"
#include "messages/MessageFormat.h"
#include "transfer/FileTransfer.h"
#include "transfer/SFileClient.h"
#include "transfer/SFileServer.h"

namespace {

using namespace tarnix;

// A conversation line; with a smiley picture when pictures is set.
QString Line(int i, bool pictures) {
    static const SmileySource smileys{"/opt/tarnix/", "web.host", {}};
    const std::string html = "<b><font size=\"3\" color=\"#FF0000\">message number " +
                             std::to_string(i) + " with a <a href=\"http://a.b/c\">link</a>" +
                             (pictures ? " :)" : "") + "</font></b>";
    return QString::fromStdString(ViewLine(i % 2 ? "bob" : "alice", html, "alice", 9, 5, smileys));
}

// Bytes the heap hands out now.
double HeapInUse() { return static_cast<double>(mallinfo2().uordblks); }

// One conversation line added to a view already holding `lines`, the oldest dropped so
// the view keeps its size, and the text laid out as the screen needs it.
void BM_AddLineToView(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const bool pictures = state.range(1) != 0;
    HtmlView view;
    view.resize(420, 300);
    const double heapBefore = HeapInUse();
    for (int i = 0; i < lines; ++i) view.AppendLine(Line(i, pictures));
    // What a full view holds per line (its documents, its text, its pictures' names).
    if (lines > 0) state.counters["kB_per_line"] = (HeapInUse() - heapBefore) / 1024 / lines;
    int i = lines;
    for (auto _ : state) {
        view.AppendLine(Line(i++, pictures));
        view.RemoveFirstLines(1);
        benchmark::DoNotOptimize(view.ContentHeight());
    }
    state.counters["lines"] = view.LineCount();
}
BENCHMARK(BM_AddLineToView)
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({0, 1})
    ->Args({1000, 1})
    ->Unit(benchmark::kMicrosecond);

// What a view that reloads all of its lines for every line would pay.
void BM_ReloadWholeView(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    HtmlView view;
    view.resize(420, 300);
    QStringList all;
    for (int i = 0; i < lines; ++i) all << Line(i, false);
    for (auto _ : state) {
        view.SetLines(all);
        benchmark::DoNotOptimize(view.ContentHeight());
    }
}
BENCHMARK(BM_ReloadWholeView)->Arg(1000)->Unit(benchmark::kMillisecond);

// A file sent from TSFileClient to TSFileServer over loopback. Arg 1 uses the protocol's
// pauses (1 s before the header, 100 ms before each chunk); arg 0 leaves them out to show
// what the sockets alone manage.
void BM_FileTransferLoopback(benchmark::State& state) {
    const bool pauses = state.range(0) != 0;
    const qint64 size = state.range(1);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/file.bin");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(size, 'x'));
    }
    TSFileServer server;
    server.SetPort(0);
    for (auto _ : state) {
        TSFileClient client;
        if (!pauses) client.HeaderPauseMs = client.AckPauseMs = 0;
        client.Address = QStringLiteral("127.0.0.1");
        client.Port = server.ListeningPort();
        client.FileName = path;
        QEventLoop loop;
        bool received = false;
        bool sent = false;
        QObject::connect(&server, &TSFileServer::GetFile, &loop, [&] {
            received = true;
            if (sent) loop.quit();
        });
        QObject::connect(&client, &TSFileClient::Send, &loop, [&] {
            sent = true;
            if (received) loop.quit();
        });
        QObject::connect(&client, &TSFileClient::TCPError, &loop, &QEventLoop::quit);
        client.Start();
        loop.exec();
        if (!sent || !received) state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(state.iterations() * size);
    // The stop-and-wait bound: one chunk per acknowledgement plus the sender's pauses.
    const double chunks = static_cast<double>((size + TransferChunkSize - 1) / TransferChunkSize);
    const double boundSeconds = pauses ? 1.0 + chunks * 0.1 : 0.0;
    state.counters["bound_s"] = boundSeconds;
}
BENCHMARK(BM_FileTransferLoopback)
    ->Args({1, 1 << 20})
    ->Args({0, 1 << 20})
    ->Args({0, 16 << 20})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
