// SPDX-License-Identifier: MIT
// One logon (Login to RLogin, the session then ended) handled by tarnixd's chat logic in
// process, against a black list of 0 and of 100,000 rows (each with a nickname, an IP address
// and an adapter address, none of them the one logging on), in the same run. The password
// hash (PBKDF2, TARNIX_BENCH_PBKDF2 iterations, 1000 by default as in server_load) runs
// inline, as it does on the hash pool.
//   BM_Logon/N   wall time of one logon with N bans; the goal is 100,000 at most 1.2 times
//                0 (scripts/bench prints it)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "protocol/Envelope.h"
#include "protocol/commands/Commands.h"
#include "server/ChatServer.h"
#include "server/Log.h"
#include "server/store/sqlite/Database.h"
#include "server/store/sqlite/SqliteStore.h"

namespace tarnix::server {
namespace {

class QuietConnection final : public Connection {
public:
    void Send(FramePtr frame, std::function<void()> onWritten, bool) override {
        last = std::move(frame);
        if (onWritten) onWritten();
    }
    void CloseAfterFlush() override {}
    void Close() override {}
    bool Closed() const override { return false; }
    std::string RemoteAddress() const override { return "127.0.0.1"; }
    std::string LocalAddress() const override { return "127.0.0.1"; }
    FramePtr last;
};

int Iterations() {
    const char* env = std::getenv("TARNIX_BENCH_PBKDF2");
    return env && *env ? std::atoi(env) : 1000;
}

struct BannedServer {
    explicit BannedServer(int bans)
        : path(std::filesystem::temp_directory_path() /
               ("tarnixd_bans_bench_" + std::to_string(::getpid()) + "_" + std::to_string(bans) +
                ".db")),
          store(path.string()) {
        SetLogLevel(LogLevel::Off);
        config.pbkdf2Iterations = Iterations();
        config.historyFlushMs = 0;
        if (!store.Open() || !store.SeedDemo(config.pbkdf2Iterations)) std::abort();
        if (bans > 0) {
            Database raw(path.string());
            const std::string fill =
                "INSERT INTO bans(nickname, ip, mac, expires) "
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                std::to_string(bans) +
                ") SELECT 'banned' || i, '10.' || (i / 65536) || '.' || (i / 256 % 256) || '.' "
                "|| (i % 256), printf('02-00-00-%02X-%02X-%02X', i / 65536, i / 256 % 256, "
                "i % 256), '29991231' FROM n";
            if (!raw.Exec("BEGIN") || !raw.Exec(fill) || !raw.Exec("COMMIT")) std::abort();
        }
        chat = std::make_unique<ChatServer>(io.get_executor(), store, config, nullptr);
        body = WrapEnvelope(cmd::Encode(cmd::Login{"alice", "alice123", "00-1A-2B-3C-4D-5E"}))
                   .substr(8);
    }
    ~BannedServer() {
        chat.reset();
        std::error_code ec;
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(path.string() + suffix, ec);
    }

    void LogOnce() {
        auto conn = std::make_shared<QuietConnection>();
        ClientPtr client = chat->Attach(conn);
        asio::co_spawn(io, chat->HandleBody(client, body), asio::detached);
        io.run();
        io.restart();
        if (!client->loggedOn) std::abort();
        chat->Detach(client);
    }

    std::filesystem::path path;
    asio::io_context io;
    ServerConfig config;
    SqliteStore store;
    std::unique_ptr<ChatServer> chat;
    std::string body;
};

void BM_Logon(benchmark::State& state) {
    BannedServer server(static_cast<int>(state.range(0)));
    server.LogOnce();  // warm: the statement cache, the key pool
    for (auto _ : state) server.LogOnce();
    state.counters["bans"] = static_cast<double>(state.range(0));
    state.counters["pbkdf2_iterations"] = server.config.pbkdf2Iterations;
}

BENCHMARK(BM_Logon)->Arg(0)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace tarnix::server

BENCHMARK_MAIN();
