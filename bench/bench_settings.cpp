// Settings store: single-key sets (WAL, synchronous=NORMAL: each returned set survives a crash of
// the game), their latency one by one over 5,000 sets, sets while another process holds the
// write lock, and reads (served from memory).
// The store lives in a fresh directory under $PINFISH_BENCH_DIR or the working directory, not
// /tmp, which may be RAM-backed and would hide the cost of the sync.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <string>

#include "game/ArrayPrefs.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"

namespace {
namespace fs = std::filesystem;

struct BenchDir {
  fs::path path;
  BenchDir() {
    const char* base = std::getenv("PINFISH_BENCH_DIR");
    std::string tmpl = (fs::path(base && *base ? base : ".") / "bench_settings_XXXXXX").string();
    if (mkdtemp(tmpl.data())) path = tmpl;
  }
  ~BenchDir() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

void BM_SetIntDurable(benchmark::State& state) {
  BenchDir dir;
  if (dir.path.empty() || !pf::SettingsStore::Open(dir.path.string())) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    if (!pf::Settings().SetInt("totalCoins", ++i)) state.SkipWithError("write refused");
  }
  state.SetItemsProcessed(state.iterations());
  pf::SettingsStore::Close();
}
BENCHMARK(BM_SetIntDurable)->UseRealTime()->MinTime(2.0);

// What a frame feels: the time of each single set, over 5,000 sets in a row.
void BM_SetLatency(benchmark::State& state) {
  BenchDir dir;
  if (dir.path.empty() || !pf::SettingsStore::Open(dir.path.string())) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  constexpr int kSets = 5000;
  std::vector<double> ms, cpu;
  ms.reserve(kSets);
  cpu.reserve(kSets);
  // Thread CPU time beside wall time: on a loaded machine the wall maximum is mostly the
  // scheduler, which the CPU figure leaves out (a wait for the disk shows in neither, hence both).
  auto cpuNow = [] {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
  };
  int v = 0;
  for (auto _ : state) {
    ms.clear();
    cpu.clear();
    for (int i = 0; i < kSets; ++i) {
      double c0 = cpuNow();
      auto t0 = std::chrono::steady_clock::now();
      // A handful of keys, as the game writes them.
      if (!pf::Settings().SetInt(i % 3 ? "totalCoins" : "challangesDone", ++v)) state.SkipWithError("write refused");
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      cpu.push_back(cpuNow() - c0);
    }
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  double sum = 0;
  for (double x : ms) sum += x;
  state.counters["mean_ms"] = sum / ms.size();
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["max_ms"] = ms.back();
  state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100];
  state.counters["cpu_max_ms"] = cpu.back();
  pf::SettingsStore::Close();
}
BENCHMARK(BM_SetLatency)->UseRealTime()->Iterations(1)->Repetitions(3);

// What a frame feels while another process holds the write lock: the first set waits the
// frame's busy timeout once, every later one queues behind it in memory.
void BM_SetWhileLocked(benchmark::State& state) {
  BenchDir dir;
  if (dir.path.empty() || !pf::SettingsStore::Open(dir.path.string())) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  pf::Settings().SetInt("totalCoins", 0);
  sqlite3* holder = nullptr;
  if (sqlite3_open((dir.path / pf::SettingsStore::kFileName).c_str(), &holder) != SQLITE_OK ||
      sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    state.SkipWithError("cannot take the write lock");
    sqlite3_close(holder);
    pf::SettingsStore::Close();
    return;
  }
  pf::SetLogToStderr(false);
  int v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(pf::Settings().SetInt("totalCoins", ++v));
  state.SetItemsProcessed(state.iterations());
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  pf::Settings().FlushPending(2000);
  pf::SettingsStore::Close();
  pf::SetLogToStderr(true);
}
BENCHMARK(BM_SetWhileLocked)->UseRealTime()->Iterations(52)->Repetitions(3);

void BM_GetInt(benchmark::State& state) {
  BenchDir dir;
  if (dir.path.empty() || !pf::SettingsStore::Open(dir.path.string())) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  for (int k = 0; k < 100; ++k) pf::Settings().SetInt("key" + std::to_string(k), k);
  int64_t sum = 0;
  for (auto _ : state) sum += pf::Settings().GetInt("key42");
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  pf::SettingsStore::Close();
}
BENCHMARK(BM_GetInt);

void BM_GetBoolArray9(benchmark::State& state) {
  BenchDir dir;
  if (dir.path.empty() || !pf::SettingsStore::Open(dir.path.string())) {
    state.SkipWithError("cannot open a settings store");
    return;
  }
  ArrayPrefs::SetBoolArray("vehicleBought", std::vector<bool>(9, true));
  for (auto _ : state) benchmark::DoNotOptimize(ArrayPrefs::GetBoolArray("vehicleBought"));
  state.SetItemsProcessed(state.iterations());
  pf::SettingsStore::Close();
}
BENCHMARK(BM_GetBoolArray9);

}  // namespace

BENCHMARK_MAIN();
