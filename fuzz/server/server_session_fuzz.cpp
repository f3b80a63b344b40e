// SPDX-License-Identifier: MIT
// One client session of tarnixd fed arbitrary frames: the input is a list of chunks, each
// a length byte, a mode byte and the bytes. Mode even: the bytes are command text sent in
// a proper envelope (reaching every handler); odd: the bytes are a raw frame body. The
// first input byte, when odd, logs the session on as a demo user first.
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <cstdint>
#include <memory>
#include <string>

#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "protocol/pub.h"
#include "server/ChatServer.h"
#include "server/Log.h"
#include "server/store/sqlite/SqliteStore.h"

namespace {

using namespace tarnix;
using namespace tarnix::server;

// The server is handed frame bodies: the envelope without the 8-byte frame header.
std::string Body(std::string_view commandText) { return WrapEnvelope(commandText).substr(8); }

class MemoryConnection final : public Connection {
public:
    void Send(FramePtr frame, std::function<void()> onWritten, bool) override {
        if (closed_) return;
        sentBytes_ += frame->size();
        if (onWritten) onWritten();
    }
    void CloseAfterFlush() override { closed_ = true; }
    void Close() override { closed_ = true; }
    bool Closed() const override { return closed_; }
    std::string RemoteAddress() const override { return "127.0.0.1"; }
    std::string LocalAddress() const override { return "127.0.0.1"; }

private:
    bool closed_ = false;
    std::size_t sentBytes_ = 0;
};

struct World {
    asio::io_context io;
    SqliteStore store{":memory:"};
    ServerConfig config;
    std::unique_ptr<ChatServer> chat;
    ClientPtr peer;  // bob, online, so messages and offers have somewhere to go

    World() {
        SetLogLevel(LogLevel::Off);
        config.pbkdf2Iterations = 1;
        config.historyFlushMs = 0;
        config.keyPoolSize = 4;
        // Work is never held back: the fuzzer measures what a command does, not the rate.
        config.sessionWorkMsPerSecond = 1000;
        config.heavyCommandCostUs = 0;
        if (!store.Open() || !store.SeedDemo(1)) abort();
        chat = std::make_unique<ChatServer>(io.get_executor(), store, config, nullptr);
        peer = chat->Attach(std::make_shared<MemoryConnection>());
        Run(peer, {Body(cmd::Encode(cmd::Login{"bob", "bob123", ""}))});
    }

    void Run(const ClientPtr& client, std::vector<std::string> bodies) {
        asio::co_spawn(
            io,
            [this, client, bodies = std::move(bodies)]() -> asio::awaitable<void> {
                for (const std::string& body : bodies) co_await chat->HandleBody(client, body);
            },
            asio::detached);
        io.run();
        io.restart();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (size == 0) return 0;
    std::vector<std::string> bodies;
    if (data[0] & 1) bodies.push_back(Body(cmd::Encode(cmd::Login{"alice", "alice123", ""})));
    std::size_t pos = 1;
    while (pos + 2 <= size) {
        const std::size_t length = data[pos];
        const bool raw = data[pos + 1] & 1;
        pos += 2;
        const std::size_t take = std::min(length, size - pos);
        const std::string bytes(reinterpret_cast<const char*>(data + pos), take);
        pos += take;
        bodies.push_back(raw ? bytes : Body(bytes));
    }
    auto client = world.chat->Attach(std::make_shared<MemoryConnection>());
    world.Run(client, std::move(bodies));
    if (data[0] & 2) world.chat->KeepAliveTick();
    world.chat->Detach(client);
    return 0;
}
