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
#include <QElapsedTimer>
#include <QTextDocument>
#include <string>

#include "client/Data.h"
#include "messages/ConversationView.h"
#include "messages/HtmlView.h"
#include "protocol/commands/Commands.h"
#include "rooms/Chat.h"
#include "rooms/MemberModel.h"
#include "rooms/RoomText.h"
#include "rooms/RoomWindows.h"
#include "shared/Bursts.h"
#include "shared/TwinClient.h"

namespace tarnix {
namespace {

// A client logged on as alice with the window of "Lobby" open.
class OpenRoom {
public:
    OpenRoom() {
        client_.Say(cmd::Encode(cmd::RJoinRoom{.room = "Lobby", .owner = "0", .group = "Talk"}));
        window = CurrentChatForm(client_.Dm());
    }
    ~OpenRoom() {
        if (window) window->close();
        QApplication::processEvents();
    }

    void Say(const std::string& text) { client_.Say(text); }

    TChatForm* window = nullptr;

private:
    bench::TwinClient client_{"alice", "0"};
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
        benchmark::DoNotOptimize(room.window->ChMemo->document()->size());
    }
    state.counters["lines"] = static_cast<double>(room.window->View()->Lines().Size());
}

BENCHMARK(BM_RoomWindowChatOnLineBurst)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoomWindowChatLine)->Arg(0)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnix
