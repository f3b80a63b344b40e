// SPDX-License-Identifier: MIT
// One room line (ChatMsg) handled by tarnixd's chat logic, from the sender's envelope to a
// frame queued on every member's connection, in rooms of 200 and 2,000 members. The
// connections keep the last frame they were given, as a write queue would until the
// socket takes it.
//   cpu_per_recipient   server CPU time of one line divided by the members it reached; the
//                       goal is 2,000 members at most 1.2 times 200 (scripts/bench prints it)
//   alloc_bytes         bytes allocated while one line is handled: one frame whatever the
//                       room's size, never one per member
//   frames_held         distinct frames the members' connections hold after the line: 1
// BM_SetHandFanOut: one member's hand flips (raised, then lowered: each goes to every member)
// in the same rooms, with 20 other hands up; cpu_per_recipient has the same goal.
// BM_PictureFanOut: a 200 KiB drawing to 500 members; copies is alloc_bytes over the
// picture's size: a few copies (decoding, unescaping the check, encoding, the one frame),
// not one per member.
#include <benchmark/benchmark.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "rooms/RoomText.h"
#include "server/ChatServer.h"
#include "server/Log.h"
#include "server/store/sqlite/SqliteStore.h"

namespace {

std::atomic<bool> countAllocations{false};
std::atomic<std::size_t> allocatedBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    if (countAllocations.load(std::memory_order_relaxed))
        allocatedBytes.fetch_add(size, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tarnix::server {
namespace {

class HoldingConnection final : public Connection {
public:
    void Send(FramePtr frame, std::function<void()>, bool) override { last = std::move(frame); }
    void CloseAfterFlush() override {}
    void Close() override {}
    bool Closed() const override { return false; }
    std::string RemoteAddress() const override { return "127.0.0.1"; }
    std::string LocalAddress() const override { return "127.0.0.1"; }
    FramePtr last;
};

struct RoomOfMembers {
    explicit RoomOfMembers(int members) : store(":memory:") {
        SetLogLevel(LogLevel::Off);
        config.keyPoolSize = 64;
        config.chatLines = {.burst = 1 << 30, .perMinute = 1 << 30};
        config.pictureMaxBytes = 1 << 20;
        store.Open();
        store.SeedDemo(1);
        chat = std::make_unique<ChatServer>(io.get_executor(), store, config, nullptr);
        Room& lobby = *chat->Rooms().Find("Lobby");
        for (int i = 0; i < members; ++i) {
            auto conn = std::make_shared<HoldingConnection>();
            ClientPtr client = chat->Attach(conn);
            Account account;
            account.id = 1000 + i;
            account.nickname = "member" + std::to_string(i);
            chat->GoOnline(client, account);
            chat->Rooms().Enter(lobby, *client, false, false, 4);
            conns.push_back(conn);
            clients.push_back(client);
        }
        const std::string nick = clients.front()->account.nickname;
        const std::string html =
            RoomTextHeader("#000000", nick) +
            "<b><font size=\"2\" color=\"#000000\">Hello everybody, the match starts at eight "
            "|01</font></b>";
        body = WrapEnvelope(cmd::Encode(cmd::ChatMsg{"Lobby", nick, html})).substr(8);
    }

    template <class C>
    std::string Body(const C& command) {
        return WrapEnvelope(cmd::Encode(command)).substr(8);
    }
    void HandleLine() { Handle(body); }
    void Handle(const std::string& commandBody, int sender = 0) {
        asio::co_spawn(io, chat->HandleBody(clients[sender], commandBody), asio::detached);
        io.run();
        io.restart();
    }

    asio::io_context io;
    ServerConfig config;
    SqliteStore store;
    std::unique_ptr<ChatServer> chat;
    std::vector<std::shared_ptr<HoldingConnection>> conns;
    std::vector<ClientPtr> clients;
    std::string body;
};

void BM_RoomLineFanOut(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    RoomOfMembers room(members);
    room.HandleLine();  // warm: the key pool, the statement cache, the connections' slots

    allocatedBytes = 0;
    countAllocations = true;
    room.HandleLine();
    countAllocations = false;
    const std::size_t allocated = allocatedBytes;
    std::set<const std::string*> held;
    for (const auto& conn : room.conns) held.insert(conn->last.get());

    for (auto _ : state) room.HandleLine();

    state.counters["members"] = members;
    state.counters["cpu_per_recipient"] = benchmark::Counter(
        static_cast<double>(members),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["alloc_bytes"] = static_cast<double>(allocated);
    state.counters["frame_bytes"] = static_cast<double>((*held.begin())->size());
    state.counters["frames_held"] = static_cast<double>(held.size());
}

BENCHMARK(BM_RoomLineFanOut)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_SetHandFanOut(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    RoomOfMembers room(members);
    for (int i = 1; i <= 20; ++i)
        room.Handle(room.Body(cmd::SetHand{room.clients[i]->account.nickname, "Lobby", "General"}),
                    i);
    const std::string& nick = room.clients.back()->account.nickname;
    const std::string hand = room.Body(cmd::SetHand{nick, "Lobby", "General"});
    const int sender = members - 1;
    room.Handle(hand, sender);  // warm, and back down
    room.Handle(hand, sender);

    for (auto _ : state) room.Handle(hand, sender);

    state.counters["members"] = members;
    state.counters["cpu_per_recipient"] = benchmark::Counter(
        static_cast<double>(members),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SetHandFanOut)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_PictureFanOut(benchmark::State& state) {
    const int members = static_cast<int>(state.range(0));
    RoomOfMembers room(members);
    // A GIF's bytes: the signature, then every byte value but the two the escaping changes.
    std::string gif = "GIF89a";
    while (gif.size() < 200 * 1024) {
        const char c = static_cast<char>(gif.size() * 131 % 251);
        gif += c == '\x9A' || c == '\x9C' ? 'x' : c;
    }
    const std::string nick = room.clients.front()->account.nickname;
    const std::string drawing = room.Body(
        cmd::ChatMsg{"Lobby", nick, RoomTextHeader("#000000", nick), EscapeBinaryField(gif)});
    room.Handle(drawing);

    allocatedBytes = 0;
    countAllocations = true;
    room.Handle(drawing);
    countAllocations = false;
    const std::size_t allocated = allocatedBytes;
    std::set<const std::string*> held;
    for (const auto& conn : room.conns) held.insert(conn->last.get());

    for (auto _ : state) room.Handle(drawing);

    state.counters["members"] = members;
    state.counters["alloc_bytes"] = static_cast<double>(allocated);
    state.counters["copies"] = static_cast<double>(allocated) / static_cast<double>(gif.size());
    state.counters["frames_held"] = static_cast<double>(held.size());
}

BENCHMARK(BM_PictureFanOut)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarnix::server

BENCHMARK_MAIN();
