// Whole-game figures: a level simulated headless (speed against real time), the
// level scene rendered offscreen, and the engine's physics overhead over bare Box2D (the
// engine case and its bare twin run back to back).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "game/GameEnums.h"
#include "app/Services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/physics_world.h"
#include "platform/render/render.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/store/settings.h"
#include "platform/render/ui_input.h"

using namespace pf;

namespace {

void Setup() {
  SetLogToStderr(false);
  SettingsStore::Close();
  InstallGameServices(true);
}

bool StartLevel(int level, benchmark::State& state) {
  Engine::Get().Reset();
  Settings().SetInt(GameEnums::levelsCompleted, level);
  engine().SetInputHook([] { Input().BeginFrame(); RouteUiPointer(); });
  if (!engine().LoadSceneNow("MainGame_New")) {
    state.SkipWithError(engine().LastError().c_str());
    return false;
  }
  return true;
}

int LevelCount() {
  int n = 0;
  while (std::filesystem::exists(std::string(PINFISH_ASSET_DIR) + "/levels/level_" +
                                 (n + 1 < 10 ? "00" : "0") + std::to_string(n + 1) + ".json"))
    ++n;
  return n;
}

// 30 s of a level with no input (pins stay in: the liquid rests, the level's
// own motion runs). Reports how many times faster than real time it simulates.
void BM_Level30sHeadless(benchmark::State& state) {
  Setup();
  const int level = static_cast<int>(state.range(0));
  double wall = 0;
  for (auto _ : state) {
    if (!StartLevel(level, state)) break;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 30 * 60; ++i) engine().Frame(1.0f / 60);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["x_realtime"] = state.iterations() ? 30.0 * static_cast<double>(state.iterations()) / wall : 0;
  Engine::Get().Reset();
}
BENCHMARK(BM_Level30sHeadless)->DenseRange(1, 12)->Unit(benchmark::kMillisecond)->Iterations(1);

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// A level left alone for 30 s: when its last dynamic body falls asleep (asleep_s, seconds from
// the start; -1 if something still moves at the end), how many are awake at the end, and the
// CPU per second of play over the last 10 s: cpu_ms_per_s for whole frames but drawing,
// physics_ms_per_s for the physics in them (this thread's CPU time, so other work on the
// machine does not count).
void BM_LevelIdle(benchmark::State& state) {
  Setup();
  const int level = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (!StartLevel(level, state)) break;
    constexpr int kFrames = 30 * 60, kLast = 10 * 60;
    PhysicsService::Get().SetStepTiming(true);
    double idleMs = 0;
    int lastAwake = -1, awakeEnd = 0, bodies = 0;
    for (int i = 0; i < kFrames; ++i) {
      double t0 = ThreadCpuMs();
      if (i == kFrames - kLast) PhysicsService::Get().ResetStepCpu();
      engine().Frame(1.0f / 60);
      if (i >= kFrames - kLast) idleMs += ThreadCpuMs() - t0;
      int awake = 0;
      bodies = 0;
      for (Rigidbody2D* rb : engine().FindObjectsOfType<Rigidbody2D>()) {
        if (rb->bodyType != RigidbodyType2D::Dynamic || !rb->body().Valid()) continue;
        ++bodies;
        awake += Physics().IsAwake(rb->body());
      }
      if (awake) lastAwake = i;
      awakeEnd = awake;
    }
    state.counters["asleep_s"] = lastAwake == kFrames - 1 ? -1.0 : (lastAwake + 1) / 60.0;
    state.counters["awake_end"] = awakeEnd;
    state.counters["bodies"] = bodies;
    state.counters["cpu_ms_per_s"] = idleMs / 10.0;
    state.counters["physics_ms_per_s"] = PhysicsService::Get().StepCpuMs() / 10.0;
    PhysicsService::Get().SetStepTiming(false);
  }
  Engine::Get().Reset();
}
BENCHMARK(BM_LevelIdle)
    ->Apply([](benchmark::internal::Benchmark* b) { b->DenseRange(1, LevelCount()); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The same 30 s played by the level's solution: the liquid flows, the verdict and pages run.
void BM_Level30sSolved(benchmark::State& state) {
  Setup();
  const int level = static_cast<int>(state.range(0));
  char name[64];
  std::snprintf(name, sizeof name, "%s/levels/level_%03d.solution", PINFISH_ASSET_DIR, level);
  double wall = 0;
  for (auto _ : state) {
    InputScript script;
    std::string err;
    if (!script.LoadFile(name, err)) {
      state.SkipWithError(err.c_str());
      break;
    }
    Engine::Get().Reset();
    Settings().SetInt(GameEnums::levelsCompleted, level);
    double start = 0;
    engine().SetInputHook([&script, &start] {
      script.Feed(Time().unscaledTime - start, [](const std::string& n, Vec2& p) { return SceneRenderer::ScreenPointOf(n, p); });
      Input().BeginFrame();
      RouteUiPointer();
    });
    if (!engine().LoadSceneNow("MainGame_New")) {
      state.SkipWithError(engine().LastError().c_str());
      break;
    }
    start = Time().unscaledTime;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 30 * 60; ++i) engine().Frame(1.0f / 60);
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.counters["x_realtime"] = state.iterations() ? 30.0 * static_cast<double>(state.iterations()) / wall : 0;
  Engine::Get().Reset();
}
BENCHMARK(BM_Level30sSolved)->DenseRange(1, 12)->Unit(benchmark::kMillisecond)->Iterations(1);

// One frame of the level scene drawn by the software renderer at 720x1280.
void BM_RenderLevelScene720x1280(benchmark::State& state) {
  Setup();
  const int level = static_cast<int>(state.range(0));
  if (!StartLevel(level, state)) return;
  for (int i = 0; i < 120; ++i) engine().Frame(1.0f / 60);  // settle, pages in
  std::string err;
  auto device = RenderDevice::CreateOffscreen(720, 1280, &err);
  if (!device) {
    state.SkipWithError(err.c_str());
    return;
  }
  SceneRenderer renderer;
  for (auto _ : state) {
    renderer.Draw(*device);
    device->Present();
  }
  Engine::Get().Reset();
}
BENCHMARK(BM_RenderLevelScene720x1280)->Arg(1)->Arg(4)->Arg(12)->Unit(benchmark::kMillisecond);

// 400 drops falling into a cup through the engine's components, against the same
// bodies stepped on a bare world: the ratio is the engine's overhead.
void BuildCupScene(int drops) {
  Engine::Get().Reset();
  auto wall = [](const char* name, Vec2 p, Vec2 size) {
    GameObject* w = engine().CreateObject(name);
    w->transform().SetPosition({p.x, p.y, 0});
    w->AddComponent<BoxCollider2D>()->size = size;
  };
  wall("floor", {0, -9}, {10, 0.4f});
  wall("left", {-5, -4}, {0.4f, 10});
  wall("right", {5, -4}, {0.4f, 10});
  for (int i = 0; i < drops; ++i) {
    GameObject* d = engine().CreateObject("drop");
    d->SetLayer(9);
    d->transform().SetPosition({-4 + 0.32f * static_cast<float>(i % 25), 2 + 0.32f * static_cast<float>(i / 25), 0});
    auto* rb = d->AddComponent<Rigidbody2D>();
    (void)rb;
    d->AddComponent<CircleCollider2D>()->radius = 0.14f;
  }
}

// Arg 0 times the first 30 s (falling, settling, sleeping); arg 1 lets the drops settle for
// 30 s first and times 30 s of the pile asleep. `awake` counts the drops awake at the end.
void BM_EngineDrops400(benchmark::State& state) {
  Setup();
  BuildCupScene(400);
  if (state.range(0) == 1)
    for (int i = 0; i < 1500; ++i) engine().Frame(0.02f);
  for (auto _ : state) engine().Frame(0.02f);  // one fixed step per frame
  int awake = 0;
  for (Rigidbody2D* rb : engine().FindObjectsOfType<Rigidbody2D>()) awake += Physics().IsAwake(rb->body());
  state.counters["awake"] = awake;
  Engine::Get().Reset();
}

// The same cup and drops in Box2D alone, set up as the engine sets them up (a drop's
// Rigidbody2D and CircleCollider2D defaults: angular damping 0.05, friction 0.4, density 1,
// layer 9) and stepped as the engine steps: the same sub-steps, iterations and speed clamp.
void BM_BareBox2DDrops400(benchmark::State& state) {
  const PhysicsSettings s;
  b2World world(b2Vec2(s.gravity.x, s.gravity.y));
  world.SetContinuousPhysics(s.continuous);
  world.SetAllowSleeping(s.allowSleep);
  auto wall = [&](b2Vec2 p, b2Vec2 half) {
    b2BodyDef def;
    def.position = p;
    b2PolygonShape shape;
    shape.SetAsBox(half.x, half.y);
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = 0.4f;
    fd.density = 1;
    world.CreateBody(&def)->CreateFixture(&fd);
  };
  wall({0, -9}, {5, 0.2f});
  wall({-5, -4}, {0.2f, 5});
  wall({5, -4}, {0.2f, 5});
  for (int i = 0; i < 400; ++i) {
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(-4 + 0.32f * static_cast<float>(i % 25), 2 + 0.32f * static_cast<float>(i / 25));
    def.angularDamping = 0.05f;
    b2CircleShape shape;
    shape.m_radius = 0.14f;
    b2FixtureDef fd;
    fd.shape = &shape;
    fd.friction = 0.4f;
    fd.density = 1;
    fd.filter.categoryBits = 1 << 9;
    world.CreateBody(&def)->CreateFixture(&fd);
  }
  const float h = 0.02f / static_cast<float>(s.subSteps);
  const float maxSpeed2 = s.maxSpeed * s.maxSpeed;
  auto step = [&] {
    for (int k = 0; k < s.subSteps; ++k) {
      world.Step(h, s.velocityIterations, s.positionIterations);
      if (s.maxSpeed <= 0) continue;
      for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || !b->IsAwake()) continue;
        b2Vec2 v = b->GetLinearVelocity();
        float v2 = v.LengthSquared();
        if (v2 > maxSpeed2) b->SetLinearVelocity((s.maxSpeed / std::sqrt(v2)) * v);
      }
    }
  };
  if (state.range(0) == 1)
    for (int i = 0; i < 1500; ++i) step();
  for (auto _ : state) step();
  int awake = 0;
  for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) awake += b->GetType() == b2_dynamicBody && b->IsAwake();
  state.counters["awake"] = awake;
}
// Each engine case and its bare twin run back to back.
BENCHMARK(BM_EngineDrops400)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_BareBox2DDrops400)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_EngineDrops400)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1500);
BENCHMARK(BM_EngineDrops400)->Arg(1)->Name("BM_EngineDropsAsleepLong")->Unit(benchmark::kMicrosecond)->Iterations(60000);
BENCHMARK(BM_BareBox2DDrops400)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace

BENCHMARK_MAIN();
