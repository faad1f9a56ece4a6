// How long a rewind takes after 30 s of play. Each level (one case each) plays its solution's
// actions but the last, which comes at 30 s, then rewinds to just before it: the level scene
// loads again and 30 s of its input are replayed, undrawn. Reported in ms per rewind, with the
// frames replayed as a counter; the heaviest level is the figure that matters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace {

constexpr double kPlayed = 30.0;

std::string LevelFile(int level, const char* ext) {
  char name[64];
  std::snprintf(name, sizeof name, "/levels/level_%03d.%s", level, ext);
  return std::string(PINFISH_ASSET_DIR) + name;
}

// The solution with its last action (a tap, or a press to its release) moved to 30 s.
std::string ScriptOf(int level) {
  std::ifstream f(LevelFile(level, "solution"));
  std::vector<std::vector<std::pair<double, std::string>>> acts;
  bool inGesture = false;
  for (std::string line; std::getline(f, line);) {
    if (size_t h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream ls(line);
    double t;
    std::string verb, rest;
    if (!(ls >> t >> verb)) continue;
    std::getline(ls, rest);
    if (!inGesture) acts.push_back({});
    acts.back().push_back({t, verb + rest});
    if (verb == "down") inGesture = true;
    if (verb == "up") inGesture = false;
  }
  std::ostringstream out;
  for (size_t a = 0; a < acts.size(); ++a) {
    double shift = a + 1 == acts.size() ? kPlayed - acts[a].front().first : 0;
    for (const auto& [t, rest] : acts[a]) out << t + shift << ' ' << rest << '\n';
  }
  return out.str();
}

void BM_Rewind(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  pf::SetLogToStderr(false);
  fs::path dir = fs::temp_directory_path() / ("pinfish-bench-rewind-" + std::to_string(level));
  fs::create_directories(dir);
  {
    std::ofstream(dir / "input.script") << ScriptOf(level);
  }
  HostOptions o;
  o.headless = true;
  o.level = level;
  o.script = (dir / "input.script").string();
  int64_t replayed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    fs::remove_all(dir / "data", ec);
    o.dataDir = (dir / "data").string();
    GameHost host(o);
    if (!host.Start(true)) {
      state.SkipWithError("the level did not start");
      break;
    }
    while (host.SceneTime() < kPlayed + 0.1) host.Frame(1.0f / 60);
    state.ResumeTiming();
    bool ok = host.Rewind();
    state.PauseTiming();
    replayed = host.SceneFrame();
    host.Shutdown();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("nothing to rewind");
      break;
    }
  }
  state.counters["frames"] = static_cast<double>(replayed);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

int LevelCount() {
  int n = 0;
  while (fs::exists(LevelFile(n + 1, "json"))) ++n;
  return n;
}

const bool registered = [] {
  for (int level = 1; level <= LevelCount(); ++level)
    benchmark::RegisterBenchmark("Rewind30s", BM_Rewind)->Arg(level)->Unit(benchmark::kMillisecond)->Iterations(3);
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
