// The desktop preference store: a read comes from the memory copy, a write is one committed
// SQLite transaction (WAL, synchronous=FULL), so its time is dominated by the fsync of the disk
// that holds the temporary folder.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/os/sqlite_pref_store.h"

namespace {

// A store in a fresh temporary folder holding the player record's keys, removed afterwards.
class BenchStore {
public:
    BenchStore() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tm-prefs-bench-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        store_ = os::SqlitePrefStore::Open(dir_);
        for (const char* key : {"WORD", "MUSIC", "VIBRATE", "STAR", "WORD_COUNT_ENGLISH",
                                "WORD_COUNT_HINDI", "LANG", "TUTO", "L_SEL", "BEST", "BG"}) {
            store_->SetInt(key, 1);
        }
    }
    ~BenchStore() {
        store_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    os::SqlitePrefStore& store() { return *store_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<os::SqlitePrefStore> store_;
};

void BM_PrefRead(benchmark::State& state) {
    BenchStore bench;
    const std::string key = "WORD_COUNT_ENGLISH";
    for (auto _ : state) benchmark::DoNotOptimize(bench.store().GetInt(key));
}
BENCHMARK(BM_PrefRead);

void BM_PrefHasKeyMissing(benchmark::State& state) {
    BenchStore bench;
    const std::string key = "NOT_STORED";
    for (auto _ : state) benchmark::DoNotOptimize(bench.store().HasKey(key));
}
BENCHMARK(BM_PrefHasKeyMissing);

void BM_PrefWrite(benchmark::State& state) {
    BenchStore bench;
    const std::string key = "STAR";
    int32_t value = 0;
    for (auto _ : state) bench.store().SetInt(key, ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefWrite)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
