// SPDX-License-Identifier: MIT
// A history search that finds the same 50 lines among 5,000 and among 500,000 stored lines
// (spread over 40 users, a tenth of them the searcher's): through the store's full-text
// index, and, for comparison, as a LIKE scan over the message HTML. And the writes that
// put the relayed messages' lines there, in batches of several sizes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "history/HistoryText.h"
#include "server/Log.h"
#include "server/store/sqlite/SqliteStore.h"

namespace {

using tarnix::server::HistoryEntry;
using tarnix::server::SqliteStore;

constexpr int kHits = 50;

// A store's file with its write-ahead log and shared-memory index.
void RemoveDatabase(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}
constexpr int kUsers = 40;

struct Fixture {
    std::filesystem::path path;
    std::unique_ptr<SqliteStore> store;
    std::int64_t owner = 0;
    sqlite3* raw = nullptr;

    explicit Fixture(int lines) {
        tarnix::server::SetLogLevel(tarnix::server::LogLevel::Off);
        path = std::filesystem::temp_directory_path() /
               ("tarnix_history_bench_" + std::to_string(::getpid()) + "_" + std::to_string(lines) +
                ".db");
        RemoveDatabase(path);
        store = std::make_unique<SqliteStore>(path.string());
        if (!store->Open()) throw std::runtime_error(store->Error());
        std::vector<std::int64_t> ids;
        for (int u = 0; u < kUsers; ++u) {
            tarnix::server::Account a;
            a.nickname = "user" + std::to_string(u);
            a.passwordHash = "x";
            ids.push_back(store->CreateAccount(a).value_or(0));
        }
        owner = ids[0];
        std::mt19937 rng(7);
        std::vector<std::string> vocabulary;
        for (int w = 0; w < 3000; ++w) {
            std::string word;
            for (int k = 0, n = 3 + w % 6; k < n; ++k) word += static_cast<char>('a' + rng() % 26);
            if (word != "zebra") vocabulary.push_back(word);
        }
        const int every = lines / kHits;
        std::vector<HistoryEntry> batch;
        for (int i = 0; i < lines; ++i) {
            // A tenth of the lines are the owner's, with the other users in turn.
            const bool own = i % 10 == 0;
            const std::int64_t from = own ? owner : ids[1 + rng() % (kUsers - 1)];
            std::int64_t to =
                own ? ids[1 + (i / 10) % (kUsers - 1)] : ids[1 + rng() % (kUsers - 1)];
            std::string html = "<font color=\"#000080\">";
            for (int k = 0; k < 12; ++k) html += vocabulary[rng() % vocabulary.size()] + " ";
            if (i % every == 0) {
                // One of the hits: the owner's line with the word.
                html += "<b>zebra</b>";
                to = ids[1 + (i / every) % (kUsers - 1)];
            }
            html += "</font>";
            batch.push_back({i % every == 0 ? owner : from, "u", to, "v", html, i});
            if (batch.size() == 10000) {
                store->WriteBatch(batch, {}, {});
                batch.clear();
            }
        }
        store->WriteBatch(batch, {}, {});
        sqlite3_open(path.string().c_str(), &raw);
    }
    ~Fixture() {
        sqlite3_close(raw);
        store.reset();
        RemoveDatabase(path);
    }
};

Fixture& FixtureOf(int lines) {
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto& f = fixtures[lines];
    if (!f) f = std::make_unique<Fixture>(lines);
    return *f;
}

void BM_SearchIndexed(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    const std::string query = tarnix::HistoryMatchQuery("zebra");
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = f.store->SearchHistory(f.owner, query, 100).size();
        benchmark::DoNotOptimize(hits);
    }
    if (hits != kHits) state.SkipWithError("wrong number of hits");
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SearchIndexed)->Arg(5000)->Arg(500000)->Unit(benchmark::kMicrosecond);

void BM_SearchLikeScan(benchmark::State& state) {
    Fixture& f = FixtureOf(static_cast<int>(state.range(0)));
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(f.raw,
                       "SELECT id, html FROM history WHERE html LIKE '%zebra%' AND "
                       "((sender_id = ?1 AND hidden_by_sender = 0) OR "
                       "(recipient_id = ?1 AND hidden_by_recipient = 0)) "
                       "ORDER BY id DESC LIMIT 100",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, f.owner);
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = 0;
        while (sqlite3_step(s) == SQLITE_ROW) ++hits;
        sqlite3_reset(s);
        benchmark::DoNotOptimize(hits);
    }
    sqlite3_finalize(s);
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_SearchLikeScan)->Arg(5000)->Arg(500000)->Unit(benchmark::kMicrosecond);

// The relay's history writes: a fresh store takes 100,000 lines between 2,500 pairs of
// 5,000 users in batches of the given size (about 50 ms of the load benchmark's full-speed
// relay, and of its steady 5,000 messages a second), timed per line with the commits.
void BM_WriteBatch(benchmark::State& state) {
    tarnix::server::SetLogLevel(tarnix::server::LogLevel::Off);
    const int batchSize = static_cast<int>(state.range(0));
    constexpr int kLines = 100000, kPairs = 2500;
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("tarnix_write_bench_" + std::to_string(::getpid()) + ".db");
    for (auto _ : state) {
        state.PauseTiming();
        RemoveDatabase(path);
        auto store = std::make_unique<SqliteStore>(path.string());
        if (!store->Open()) {
            state.SkipWithError(store->Error().c_str());
            return;
        }
        std::mt19937 rng(11);
        std::vector<std::vector<HistoryEntry>> batches;
        std::vector<HistoryEntry> batch;
        for (int i = 0; i < kLines; ++i) {
            const std::int64_t from = 1 + rng() % kPairs;
            batch.push_back(
                {from, "load" + std::to_string(from), from + kPairs,
                 "load" + std::to_string(from + kPairs),
                 "<font size=\"2\">t=" + std::to_string(1000000000000 + i * 7919) + "</font>",
                 1700000000 + i / 5000});
            if (static_cast<int>(batch.size()) == batchSize) {
                batches.push_back(std::move(batch));
                batch.clear();
            }
        }
        state.ResumeTiming();
        for (const auto& b : batches) store->WriteBatch(b, {}, {});
        state.PauseTiming();
        store.reset();
        RemoveDatabase(path);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_WriteBatch)
    ->Arg(250)
    ->Arg(1250)
    ->Arg(5000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
