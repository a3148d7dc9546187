/*
 * Times integer writes and reads through the preference store, then the same kind of write
 * straight through SQLite under four journal and sync settings for comparison. Each benchmark
 * makes its own temporary folder, opens a database in it, walks round 1000 prepared keys and
 * closes the database before the folder goes. Setup and filling stay outside the timed loops.
 */
#include "engine/prefs/Prefs.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kKeys = 1000;

// A store file in a fresh folder under /tmp, removed afterwards.
struct TempStore {
    TempStore()
    {
        std::string pattern = "/tmp/prefs-bench-XXXXXX";
        // mkdtemp fills in the six X's in place, so it needs a writable buffer, and dir is taken
        // from it afterwards.
        if (mkdtemp(pattern.data())) dir = pattern;
        file = dir + "/prefs.sqlite";
        for (int i = 0; i < kKeys; ++i) keys.push_back(std::string("m").append(std::to_string(i)));
    }
    ~TempStore() { fs::remove_all(dir); }
    std::string dir, file;
    std::vector<std::string> keys;
};

// Every set is its own durable commit, as the game makes them.
void BM_PrefsSetInt(benchmark::State& state)
{
    TempStore store;
    Prefs::Open(store.file);
    int i = 0;
    for (auto _ : state) {
        Prefs::SetInt(store.keys[i % kKeys], i);
        ++i;
    }
    Prefs::Close();
    state.SetItemsProcessed(state.iterations());
}
// The count is fixed so that each key is set exactly once; wall time includes waiting for the
// disk, which CPU time would leave out.
BENCHMARK(BM_PrefsSetInt)->Iterations(kKeys)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state)
{
    TempStore store;
    Prefs::Open(store.file);
    // Every key is stored first, so reads have a value to find and the -1 default stays out of
    // play.
    for (int i = 0; i < kKeys; ++i) Prefs::SetInt(store.keys[i], i);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Prefs::GetInt(store.keys[i % kKeys], -1));
        ++i;
    }
    Prefs::Close();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsGetInt)->Iterations(kKeys)->UseRealTime()->Unit(benchmark::kMicrosecond);

// What the durability costs: the same upsert under other journal and sync settings. Only the
// first two keep a set through a power cut; every one of them survives the process being killed.
struct Mode {
    const char* label;
    const char* pragmas;
};
// DenseRange(0, 3) below indexes this table, so both must change together.
const Mode kModes[] = {
    {"WAL, synchronous=FULL (the store)", "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL"},
    {"rollback journal, synchronous=FULL", "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"},
    {"WAL, synchronous=NORMAL", "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"},
    {"WAL, synchronous=OFF", "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF"},
};

void BM_RawSetByJournalMode(benchmark::State& state)
{
    const Mode& mode = kModes[state.range(0)];
    TempStore store;
    sqlite3* db = nullptr;
    sqlite3_open(store.file.c_str(), &db);
    sqlite3_exec(db, mode.pragmas, nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)", nullptr, nullptr, nullptr);
    sqlite3_stmt* set = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value", -1,
        &set, nullptr);
    int i = 0;
    for (auto _ : state) {
        const std::string& key = store.keys[i % kKeys];
        // SQLITE_STATIC stops SQLite copying the text, which works because store keeps the keys
        // alive until after the statement is finalized.
        sqlite3_bind_text(set, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_int(set, 2, i);
        if (sqlite3_step(set) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
        // A stepped statement must be reset before new values can be bound.
        sqlite3_reset(set);
        ++i;
    }
    // Finalized first, as sqlite3_close refuses with SQLITE_BUSY while a statement is left.
    sqlite3_finalize(set);
    sqlite3_close(db);
    state.SetLabel(mode.label);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawSetByJournalMode)->DenseRange(0, 3)->Iterations(kKeys)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
