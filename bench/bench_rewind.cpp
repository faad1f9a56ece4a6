// How long a rewind takes after 30 s of play. Each level (one case each) plays its solution's
// actions but the last, which comes at 30 s, then rewinds to just before it: the level scene
// loads again and 30 s of its input are replayed, undrawn. A level its earlier actions already
// win keeps fewer of them (the first ones), so every level has a press at 30 s to go back from.
// Reported in ms per rewind, with the frames replayed and the actions kept as counters; the
// heaviest level is the figure that matters.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The solution's first `kept` actions (a tap, or a press to its release) and then its last, moved
// to 30 s; `count` receives how many actions the solution has.
std::string ScriptOf(int level, size_t kept, size_t& count) {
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
  count = acts.size();
  std::ostringstream out;
  for (size_t a = 0; a < acts.size(); ++a) {
    if (a >= kept && a + 1 < acts.size()) continue;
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
  HostOptions o;
  o.headless = true;
  o.level = level;
  o.script = (dir / "input.script").string();
  // A host that played the script of `kept` actions to 30 s; `open`: not judged before.
  auto playTo30 = [&](size_t kept, bool& open) {
    std::error_code ec;
    fs::remove_all(dir / "data", ec);
    o.dataDir = (dir / "data").string();
    size_t n = 0;
    std::ofstream(dir / "input.script") << ScriptOf(level, kept, n);
    auto host = std::make_unique<GameHost>(o);
    open = host->Start(true);
    while (open && host->SceneTime() < kPlayed + 0.1 && !host->LevelJudged()) host->Frame(1.0f / 60);
    open = open && !host->LevelJudged();
    return host;
  };
  size_t count = 0;
  ScriptOf(level, 0, count);
  size_t kept = count > 0 ? count - 1 : 0;
  for (;; --kept) {
    bool open = false;
    playTo30(kept, open)->Shutdown();
    if (open || kept == 0) break;
  }
  int64_t replayed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bool open = false;
    std::unique_ptr<GameHost> host = playTo30(kept, open);
    if (!open) {
      host->Shutdown();
      state.SkipWithError("the level did not start, or was judged before 30 s");
      break;
    }
    state.ResumeTiming();
    bool ok = host->Rewind();
    state.PauseTiming();
    replayed = host->SceneFrame();
    host->Shutdown();
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("nothing to rewind");
      break;
    }
  }
  state.counters["frames"] = static_cast<double>(replayed);
  state.counters["kept"] = static_cast<double>(kept);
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
