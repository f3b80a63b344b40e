// SPDX-License-Identifier: MIT
// A whole room window on the in-memory server connection, fed through the dispatcher as
// the server's frames arrive:
//   BM_RoomWindowChatOnLineBurst/N   the answer to GetChatUsers for N members, one frame
//                                    (2,000 may take at most 12 times as long as 200)
//   BM_RoomWindowChatLine/N          one ChatMsg line into a view already holding N lines
//                                    (at 1,000 lines at most twice the time at 0)
// Run offscreen; scripts/bench prints the ratios.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>
#include <string>

#include "client/Data.h"
#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomText.h"
#include "rooms/RoomWindows.h"
#include "session/Startup.h"
#include "shared/Bursts.h"
#include "support/MemoryConnection.h"
#include "support/RecordingSoundPlayer.h"
#include "support/ScriptedDialogs.h"

namespace tarnix {
namespace {

// A client logged on as alice with the window of "Lobby" open.
class OpenRoom {
public:
    OpenRoom() {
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
                                    .nickname = "alice",
                                    .password = "pw",
                                    .type = "0",
                                    .restrictions = "0000",
                                    .userId = "1"}));
        Say(cmd::Encode(cmd::RJoinRoom{.room = "Lobby", .owner = "0", .group = "Talk"}));
        window = CurrentChatForm(session_->Dm());
    }
    ~OpenRoom() {
        if (window) window->close();
        QApplication::processEvents();
    }

    void Say(const std::string& text) {
        const std::string frame = WrapEnvelope(text);
        conn_.Deliver(frame.substr(FrameHeaderSize));
        conn_.frames.clear();
    }

    TChatForm* window = nullptr;

private:
    QTemporaryDir dir_;
    MemoryConnection conn_;
    ScriptedDialogs dialogs_;
    RecordingSoundPlayer sound_;
    std::unique_ptr<ClientSession> session_;
};

void BM_RoomWindowChatOnLineBurst(benchmark::State& state) {
    const std::string text = bench::ChatOnLineBurst(static_cast<int>(state.range(0)));
    OpenRoom room;
    for (auto _ : state) {
        state.PauseTiming();
        room.window->ClearMembers();
        QApplication::processEvents();
        state.ResumeTiming();
        room.Say(text);
        QApplication::processEvents();
        benchmark::DoNotOptimize(room.window->Members()->ListedCount());
    }
}

void BM_RoomWindowChatLine(benchmark::State& state) {
    const int before = static_cast<int>(state.range(0));
    OpenRoom room;
    const auto line = [](int i) {
        return cmd::Encode(cmd::ChatMsg{
            .room = "Lobby",
            .sender = "bob",
            .html = RoomTextHtml(
                "line " + std::to_string(i) + " :) with a <a href=\"http://a.b/c\">link</a>",
                "#000000", "bob", OutgoingStyle{})});
    };
    // The view holds `before` lines when each measured one arrives: full at 1,000, each
    // new line drops the oldest; empty at 0.
    std::string fill;
    for (int i = 0; i < before; ++i) fill += line(i);
    if (!fill.empty()) room.Say(fill);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300) QApplication::processEvents();
    int n = before;
    for (auto _ : state) {
        if (before == 0) {
            state.PauseTiming();
            room.window->ClearView();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        room.Say(line(++n));
        QApplication::processEvents();
        benchmark::DoNotOptimize(room.window->ChMemo->ContentHeight());
    }
    state.counters["lines"] = static_cast<double>(room.window->View()->Lines().Size());
}

BENCHMARK(BM_RoomWindowChatOnLineBurst)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomWindowChatLine)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnix
