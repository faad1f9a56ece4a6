// What a player sees, one software frame at a time at 720x1280: every level at rest and
// during play (its solution at 2 s), the level-complete, level-fail and pause pages.
// Each case plays the game headless up to its moment, then times SceneRenderer::Draw on
// the frozen scene. Reported in ms per frame. With PINFISH_BENCH_FRAMES=DIR each case also
// writes the frame it timed as DIR/<case>.png, so two builds' pictures can be compared.
// Under valgrind --tool=callgrind --collect-atstart=no only the timed draws are counted
// (not the warm-up draw nor playing to the moment): instructions per frame are the
// SceneRenderer::Draw total over its call count, a figure a shared machine cannot spoil.
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define PF_COLLECT() CALLGRIND_TOGGLE_COLLECT
#else
#define PF_COLLECT()
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "platform/time/clock.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/store/settings.h"
#include "platform/core/time.h"
#include "platform/render/ui_input.h"

using namespace pf;

namespace {

constexpr int kW = 720, kH = 1280;
constexpr float kDt = 1.0f / 60;

std::string LevelFile(int level, const char* ext) {
  char name[64];
  std::snprintf(name, sizeof name, "/levels/level_%03d.%s", level, ext);
  return std::string(PINFISH_ASSET_DIR) + name;
}

int LevelCount() {
  int n = 0;
  while (std::filesystem::exists(LevelFile(n + 1, "json"))) ++n;
  return n;
}

// Plays `level` headless with the script (may be empty) until `until` returns true or
// `maxSeconds` pass. False when the level does not load or the moment never comes.
template <class Until>
bool PlayTo(int level, const std::string& scriptText, double maxSeconds, Until until, std::string& err,
            const char* scene = "MainGame_New") {
  SetLogToStderr(false);
  SettingsStore::Close();
  InstallGameServices(true);
  // Every case starts like a fresh run of the game (statics, input, random seed), so what
  // it draws does not hang on the cases before it or on how many frames they timed.
  Engine::Get().StartRun();
  GameRandom().Seed(1);
  Screen().width = kW;
  Screen().height = kH;
  Settings().SetInt(GameEnums::levelsCompleted, level);
  static InputScript script;
  script = InputScript();
  if (!script.Parse(scriptText, err)) return false;
  static double start = 0;
  engine().SetInputHook([] {
    script.Feed(Time().unscaledTime - start,
                [](const std::string& n, Vec2& p) { return SceneRenderer::ScreenPointOf(n, p); });
    Input().BeginFrame();
    RouteUiPointer();
  });
  if (!engine().LoadSceneNow(scene)) {
    err = engine().LastError();
    return false;
  }
  start = Time().unscaledTime;
  for (int i = 0; i <= static_cast<int>(maxSeconds * 60) + 1; ++i) {
    if (until(Time().unscaledTime - start)) return true;
    engine().Frame(kDt);
  }
  err = "the moment to draw never came";
  return false;
}

std::string ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string s;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

bool PageShown(const char* name) {
  GameObject* g = engine().Find(name);
  return g && g->activeInHierarchy();
}

// Times one frame of whatever the scene now shows. `live`: the game plays on one frame
// (untimed) before each timed frame, as it does behind a page and in play: a cache of what
// did not change would shine on a frozen scene and show a best case that play never gets.
void TimeFrames(benchmark::State& state, const std::string& name,
                RenderDevice::EdgeQuality edges = RenderDevice::EdgeQuality::Fast, bool live = false) {
  std::string err;
  auto device = RenderDevice::CreateOffscreen(kW, kH, &err);
  if (!device) {
    state.SkipWithError(err.c_str());
    return;
  }
  device->SetEdgeQuality(edges);
  SceneRenderer renderer;
  renderer.Draw(*device);  // textures and text caches warm
  for (auto _ : state) {
    if (live) {
      state.PauseTiming();
      engine().Frame(kDt);
      state.ResumeTiming();
    }
    if (!live) device->ForgetLiquidFields();  // a frozen liquid costs what a moving one does
    PF_COLLECT();
    renderer.Draw(*device);
    PF_COLLECT();
    device->Present();
  }
  if (live) return;  // a moving picture: nothing to compare
  // Only the first run of a case is saved: the benchmark library runs a case again for more
  // iterations, and some game state outlives a run, so later runs may draw a slightly other moment.
  static std::set<std::string> saved;
  if (const char* dir = std::getenv("PINFISH_BENCH_FRAMES"); dir && *dir && saved.insert(name).second) {
    if (!device->SavePNG(std::string(dir) + "/" + name + ".png", &err)) state.SkipWithError(err.c_str());
  }
}

void Finish() {
  engine().SetInputHook(nullptr);
  Engine::Get().Reset();
}

void BM_LevelAtRest(benchmark::State& state) {
  std::string err;
  if (!PlayTo(static_cast<int>(state.range(0)), "", 2.0, [](double t) { return t >= 2.0; }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "LevelAtRest_" + std::to_string(state.range(0)));
  }
  Finish();
}

void BM_LevelInPlay(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string err;
  std::string solution = ReadFile(LevelFile(level, "solution"));
  // At 2 s the solution's first pins are out and the liquid is moving.
  if (!PlayTo(level, solution, 2.0, [](double t) { return t >= 2.0; }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "LevelInPlay_" + std::to_string(level));
  }
  Finish();
}

// A page's moment: shown, then 1.5 s for its entrance to settle.
template <class Shown>
bool PlayToPage(int level, const std::string& script, Shown shown, std::string& err) {
  double shownAt = -1;
  return PlayTo(level, script, 40.0, [&](double t) {
    if (shownAt < 0 && shown()) shownAt = t;
    return shownAt >= 0 && t >= shownAt + 1.5;
  }, err);
}

void BM_LevelCompletePage(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string err;
  if (!PlayToPage(level, ReadFile(LevelFile(level, "solution")), [] { return PageShown("Complete"); }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "LevelCompletePage_" + std::to_string(level));
  }
  Finish();
}

void BM_LevelFailPage(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string err;
  std::string fail = ReadFile(LevelFile(level, "fail"));
  if (fail.empty()) {
    state.SkipWithError("level has no fail script");
  } else if (!PlayToPage(level, fail, [] { return PageShown("Fail"); }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "LevelFailPage_" + std::to_string(level));
  }
  Finish();
}

// The fail page and play as they run: the level goes on moving under the page.
void BM_LevelFailPageLive(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string err;
  if (!PlayToPage(level, ReadFile(LevelFile(level, "fail")), [] { return PageShown("Fail"); }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "LevelFailPageLive_" + std::to_string(level), RenderDevice::EdgeQuality::Fast, true);
  }
  Finish();
}

void BM_LevelInPlayLive(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string err;
  if (!PlayTo(level, ReadFile(LevelFile(level, "solution")), 2.0, [](double t) { return t >= 2.0; }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "LevelInPlayLive_" + std::to_string(level), RenderDevice::EdgeQuality::Fast, true);
  }
  Finish();
}
BENCHMARK(BM_LevelFailPageLive)->Arg(11)->Arg(23)->Arg(39)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelInPlayLive)->Arg(11)->Arg(23)->Arg(39)->Unit(benchmark::kMillisecond);

void BM_PausePage(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string err;
  if (!PlayToPage(level, "1.0 tap PauseBtn\n", [] { return PageShown("Pause"); }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "PausePage_" + std::to_string(level));
  }
  Finish();
}

// The menu, as a player comes back to it after a few levels.
void BM_MenuPage(benchmark::State& state) {
  std::string err;
  if (!std::filesystem::exists(std::string(PINFISH_ASSET_DIR) + "/scenes/MenuScene.json")) {
    state.SkipWithError("no menu scene yet");
  } else if (!PlayTo(6, "", 2.0, [](double t) { return t >= 2.0; }, err, "MenuScene")) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "MenuPage");
  }
  Finish();
}

// The window's idle frame: the game plays on, each frame goes through the changed-regions path
// (plan, redraw what changed, present). Second argument 1: a full draw for comparison. The
// menu (argument 0) after 2 s; level 4 after 10 s with no input, decorations still moving.
void BM_IdleWindowFrame(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const bool full = state.range(1) != 0;
  std::string err;
  const bool ok = level == 0 ? PlayTo(6, "", 2.0, [](double t) { return t >= 2.0; }, err, "MenuScene")
                             : PlayTo(level, "", 10.0, [](double t) { return t >= 10.0; }, err);
  auto device = ok ? RenderDevice::CreateOffscreen(kW, kH, &err) : nullptr;
  if (!ok || !device) {
    state.SkipWithError(err.c_str());
  } else {
    SceneRenderer renderer;
    renderer.DrawChanged(*device);  // the first frame is drawn whole
    for (auto _ : state) {
      state.PauseTiming();
      engine().Frame(kDt);
      state.ResumeTiming();
      if (full) {
        renderer.Draw(*device);
        device->Present();
      } else {
        renderer.DrawChanged(*device);
      }
    }
  }
  Finish();
}
BENCHMARK(BM_IdleWindowFrame)->ArgsProduct({{0, 4}, {0, 1}})->Unit(benchmark::kMillisecond);

// Candidates side by side: cairo's edge coverage modes on the busiest moments (second
// argument 0 fast, as shipped; 1 cairo's default; 2 good).
void BM_EdgeQuality(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  std::string err;
  if (!PlayTo(level, ReadFile(LevelFile(level, "solution")), 2.0, [](double t) { return t >= 2.0; }, err)) {
    state.SkipWithError(err.c_str());
  } else {
    TimeFrames(state, "EdgeQuality_" + std::to_string(level) + "_" + std::to_string(state.range(1)),
               static_cast<RenderDevice::EdgeQuality>(state.range(1)));
  }
  Finish();
}
BENCHMARK(BM_EdgeQuality)->ArgsProduct({{5, 9, 11}, {0, 1, 2}})->Unit(benchmark::kMillisecond);

void EveryLevel(benchmark::internal::Benchmark* b) {
  for (int level = 1; level <= LevelCount(); ++level) b->Arg(level);
}

// A pipe level cannot be lost (its fail script is a curve that never wins): no fail page.
void LevelsThatCanFail(benchmark::internal::Benchmark* b) {
  for (int level = 1; level <= LevelCount(); ++level)
    if (std::filesystem::exists(LevelFile(level, "fail")) &&
        ReadFile(LevelFile(level, "json")).find("\"PipeConnector\"") == std::string::npos)
      b->Arg(level);
}

BENCHMARK(BM_LevelAtRest)->Apply(EveryLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelInPlay)->Apply(EveryLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelCompletePage)->Apply(EveryLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelFailPage)->Apply(LevelsThatCanFail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PausePage)->Arg(1)->Arg(11)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MenuPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
