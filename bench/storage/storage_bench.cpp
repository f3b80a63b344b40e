// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <string>

#include "storage/MemTable.h"
#include "storage/TableFile.h"

namespace {

// Six columns with their widths. The Name index is added before any row is appended. Row i holds
// "user<i>" and ID 100000 + i.
tarnix::MemTable OnlineUsers(int count, bool indexed) {
    tarnix::MemTable t(
        {{"Name", 32}, {"Country", 3}, {"Status", 10}, {"Sex", 1}, {"Age", 2}, {"ID", 20}});
    if (indexed) t.AddIndex("Name");
    for (int i = 0; i < count; ++i) {
        t.AppendValues(
            {"user" + std::to_string(i), "276", "online", "M", "30", std::to_string(100000 + i)});
    }
    return t;
}

// Presence updates look a nickname up in the online list for every incoming command.
void BM_LocateIndexed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    tarnix::MemTable t = OnlineUsers(count, true);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Locate("Name", "user" + std::to_string(i)));
        // Stepping by 7919 modulo count scatters the lookups over the table. With count 1000 the
        // order is 0, 919, 838 and so on.
        i = (i + 7919) % count;
    }
}
BENCHMARK(BM_LocateIndexed)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_LocateLinear(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    tarnix::MemTable t = OnlineUsers(count, false);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(t.Locate("Name", "user" + std::to_string(i)));
        i = (i + 7919) % count;
    }
}
// The linear search runs only up to 10000 rows.
BENCHMARK(BM_LocateLinear)->Arg(1000)->Arg(10000);

// A user going offline and coming back: delete from the middle, append at the end.
void BM_DeleteAppendIndexed(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    tarnix::MemTable t = OnlineUsers(count, true);
    int i = 0;
    for (auto _ : state) {
        std::string name = "user" + std::to_string(i);
        // Delete acts on the record just located. The same name is then appended again, so the row
        // count stays at count and every later lookup still finds its name.
        t.Locate("Name", name);
        t.Delete();
        t.AppendValues({name, "276", "online"});
        i = (i + 7919) % count;
    }
}
BENCHMARK(BM_DeleteAppendIndexed)->Arg(10000);

void BM_TableFileRoundTrip(benchmark::State& state) {
    tarnix::MemTable t = OnlineUsers(static_cast<int>(state.range(0)), false);
    for (auto _ : state) {
        // The table is serialized and then loaded into a fresh table on each iteration, so both
        // directions are timed. The record count is kept so the load cannot be optimized away.
        std::string bytes = tarnix::TableFileBytes(t);
        tarnix::MemTable back;
        tarnix::LoadTableBytes(back, bytes);
        benchmark::DoNotOptimize(back.RecordCount());
    }
}
BENCHMARK(BM_TableFileRoundTrip)->Arg(10000);

}  // namespace

// Supplies main for the benchmarks in this file.
BENCHMARK_MAIN();
