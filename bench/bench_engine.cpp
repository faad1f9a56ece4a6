// Engine frame cost and a headless run of the level scene.
#include <benchmark/benchmark.h>

#include "flow/GameManager.h"
#include "app/Services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"

using namespace pf;

namespace {

// Times the engine without drawing: the bare cost of updating many objects, ten simulated seconds
// of a level, and a level load with its first frame. Each case resets the one shared engine before
// building its scene and again at the end, so no objects pass to the next case. Spinner's update
// is a single addition, which leaves the first case measuring mostly the engine's own per-object
// work.
struct Spinner : Component {
  float angle = 0;
  void Update() override { angle += Time().deltaTime; }
};
PF_REGISTER_COMPONENT(Spinner) {}

void BM_EngineFrame2000Objects(benchmark::State& state) {
  SetLogToStderr(false);
  Engine::Get().Reset();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) engine().CreateObject("o")->AddComponent<Spinner>();
  for (auto _ : state) engine().Frame(1.0f / 60);
  // Inverting the rate gives seconds per object per frame: 2000 objects at 100 microseconds a
  // frame come out as 50n.
  state.counters["ns_per_object_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Engine::Get().Reset();
}
BENCHMARK(BM_EngineFrame2000Objects)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_HeadlessLevelScene10s(benchmark::State& state) {
  SetLogToStderr(false);
  SettingsStore::Close();
  InstallGameServices(true);
  // Reset and load sit inside the timed loop, so their cost counts along with the 600 frames.
  for (auto _ : state) {
    Engine::Get().Reset();
    engine().SetInputHook([] { Input().BeginFrame(); });
    if (!engine().LoadSceneNow("MainGame_New")) {
      state.SkipWithError(engine().LastError().c_str());
      break;
    }
    for (int i = 0; i < 600; ++i) engine().Frame(1.0f / 60);
  }
  Engine::Get().Reset();
}
BENCHMARK(BM_HeadlessLevelScene10s)->Unit(benchmark::kMillisecond);

// The frame a NEXT or RETRY pays: the level scene loaded again, then its first step.
void BM_LevelSceneLoadFrame(benchmark::State& state) {
  SetLogToStderr(false);
  SettingsStore::Close();
  InstallGameServices(true);
  Engine::Get().Reset();
  engine().SetInputHook([] { Input().BeginFrame(); });
  // No reset between iterations: from the second on, each load replaces a scene that has already
  // run a frame.
  for (auto _ : state) {
    if (!engine().LoadSceneNow("MainGame_New")) {
      state.SkipWithError(engine().LastError().c_str());
      break;
    }
    engine().Frame(1.0f / 60);
  }
  Engine::Get().Reset();
}
BENCHMARK(BM_LevelSceneLoadFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
