// Step cost of the physics world with liquid-sized crowds, and the same bodies in bare Box2D
// for the wrapper's overhead. Each case runs once (one core) and reports per-step mean, p99 and
// max in milliseconds as counters, plus how many drops ended outside the cup (tunnelled).
#include <benchmark/benchmark.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "puzzle/WaterCreator.h"

namespace {

constexpr float kDt = 0.02f;  // the game's fixed step
constexpr float kRadius = 0.15f;
constexpr float kSpacing = 2 * kRadius + 0.02f;

struct Timings {
  std::vector<double> ms;
  void Report(benchmark::State& state) const {
    std::vector<double> s = ms;
    std::sort(s.begin(), s.end());
    double sum = 0;
    for (double v : s) sum += v;
    state.counters["mean_ms"] = sum / static_cast<double>(s.size());
    state.counters["p99_ms"] = s[std::min(s.size() - 1, s.size() * 99 / 100)];
    state.counters["max_ms"] = s.back();
  }
};

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

// CPU time of this thread: other work on a shared machine does not count against a step.
template <typename F>
double TimeMs(F&& f) {
  double t0 = ThreadCpuMs();
  f();
  return ThreadCpuMs() - t0;
}

long RssKb() {
  long pages = 0, rss = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &rss) != 2) rss = 0;
    std::fclose(f);
  }
  return rss * 4;
}

// The level: a box of drops whose floor is a pin, two funnels, a cup. Built through callbacks
// so the wrapper and bare Box2D get exactly the same bodies.
struct SceneBuilder {
  std::function<void(float cx, float cy, float hx, float hy, float angleDeg, bool isPin)> box;
  std::function<void(float x, float y)> drop;
};

struct SceneShape {
  float pinY = 0;
  float emitterX = 0, emitterY = 0;
};

SceneShape BuildLevel(const SceneBuilder& b, int drops) {
  // A closed tank: nothing leaves it except by passing through a collider.
  const float half = 7.0f;
  const int cols = static_cast<int>((2 * half - 0.4f) / kSpacing);
  const int rows = (drops + cols - 1) / cols;
  const float cupH = drops * 0.09f / (2 * half) + 1.0f;
  const float f2 = cupH + 2.0f;   // lower funnel
  const float f1 = f2 + 5.0f;     // upper funnel
  const float pinY = f1 + 8.0f;   // drops fall ~15 units to the cup floor
  const float top = pinY + rows * kSpacing + 1.0f;
  b.box(0, -0.15f, half + 0.3f, 0.15f, 0, false);
  b.box(-half - 0.15f, top * 0.5f, 0.15f, top * 0.5f, 0, false);
  b.box(half + 0.15f, top * 0.5f, 0.15f, top * 0.5f, 0, false);
  b.box(0, top + 0.15f, half + 0.3f, 0.15f, 0, false);
  // A funnel: two 0.2-thick boards slanted 30 degrees from the walls to a middle gap.
  auto funnel = [&](float y, float gap) {
    const float len = half - gap * 0.5f;  // horizontal run of one board
    const float ang = 30.0f;
    const float c = std::cos(ang * pf::kDeg2Rad), s = std::sin(ang * pf::kDeg2Rad);
    const float hx = len / c * 0.5f;
    const float cy = y + len * 0.5f * s / c;
    b.box(-(gap * 0.5f + len * 0.5f), cy, hx, 0.1f, -ang, false);
    b.box(gap * 0.5f + len * 0.5f, cy, hx, 0.1f, ang, false);
  };
  funnel(f2, 1.6f);
  funnel(f1, 2.0f);
  b.box(0, pinY, half, 0.1f, 0, true);
  int made = 0;
  for (int r = 0; r < rows && made < drops; ++r) {
    for (int c = 0; c < cols && made < drops; ++c, ++made) {
      float jitter = (r % 2) * 0.01f;
      b.drop(-half + 0.2f + kRadius + c * kSpacing + jitter, pinY + 0.1f + kRadius + 0.02f + r * kSpacing);
    }
  }
  return {pinY, 0, pinY - 1.0f};
}

pf::PhysicsSettings Config(int64_t id) {
  pf::PhysicsSettings s;  // 0: the default choice
  switch (id) {
    case 1:  // Box2D's usual: continuous on, one step, no clamp
      s.continuous = true;
      s.subSteps = 1;
      s.maxSpeed = 0;
      break;
    case 2:  // one step, clamp scaled to the longer step
      s.subSteps = 1;
      s.maxSpeed = 8;
      break;
    case 3:  // one step, no clamp, no continuous: cheapest, shows the tunnelling
      s.subSteps = 1;
      s.maxSpeed = 0;
      break;
    case 4:  // two sub-steps, 4/2 iterations each
      s.subSteps = 2;
      s.velocityIterations = 4;
      s.positionIterations = 2;
      break;
    default: break;
  }
  return s;
}

const char* ConfigName(int64_t id) {
  switch (id) {
    case 1: return "ccd_on_1step";
    case 2: return "ccd_off_1step_clamp8";
    case 4: return "ccd_off_2steps_iter4x2";
    case 3: return "ccd_off_1step_noclamp";
    default: return "default_ccd_off_3sub_it4x1_clamp16";
  }
}

// args: drops, config, gravity scale of the drops
void BM_Funnel(benchmark::State& state) {
  const int drops = static_cast<int>(state.range(0));
  const int64_t config = state.range(1);
  const float gravityScale = static_cast<float>(state.range(2));
  state.SetLabel(ConfigName(config));
  for (auto _ : state) {
    pf::PhysicsWorld w(Config(config));
    pf::BodyId pin;
    std::vector<pf::BodyId> ids;
    SceneBuilder b;
    b.box = [&](float cx, float cy, float hx, float hy, float a, bool isPin) {
      pf::BodyId body = w.CreateBody({.type = pf::BodyType::Static, .position = {cx, cy}, .angleDeg = a});
      w.AddBox(body, {hx, hy}, {}, 0);
      if (isPin) pin = body;
    };
    b.drop = [&](float x, float y) {
      pf::BodyId body = w.CreateBody({.position = {x, y}, .gravityScale = gravityScale});
      w.AddCircle(body, kRadius, {}, {.layer = 9});
      ids.push_back(body);
    };
    BuildLevel(b, drops);
    Timings t;
    size_t events = 0;
    const int steps = 1500;  // 30 s
    for (int i = 0; i < steps; ++i) {
      if (i == 50) w.DestroyBody(pin);
      t.ms.push_back(TimeMs([&] { w.Step(kDt); }));
      events += w.Events().size();
    }
    int lost = 0;
    for (pf::BodyId id : ids) lost += w.Position(id).y < -0.1f || std::fabs(w.Position(id).x) > 7.0f;
    t.Report(state);
    state.counters["tunnelled"] = lost;
    state.counters["events_per_step"] = static_cast<double>(events) / steps;
  }
}

// The same level and sub-steps in bare Box2D: no bookkeeping, no clamp, no events.
void BM_FunnelBareBox2D(benchmark::State& state) {
  const int drops = static_cast<int>(state.range(0));
  const pf::PhysicsSettings s = Config(state.range(1));
  state.SetLabel(ConfigName(state.range(1)));
  for (auto _ : state) {
    b2World world(b2Vec2(0, -9.81f));
    world.SetContinuousPhysics(s.continuous);
    b2Body* pin = nullptr;
    std::vector<b2Body*> bodies;
    SceneBuilder b;
    b.box = [&](float cx, float cy, float hx, float hy, float a, bool isPin) {
      b2BodyDef def;
      def.position.Set(cx, cy);
      def.angle = a * pf::kDeg2Rad;
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape shape;
      shape.SetAsBox(hx, hy);
      body->CreateFixture(&shape, 0);
      if (isPin) pin = body;
    };
    b.drop = [&](float x, float y) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(x, y);
      b2Body* body = world.CreateBody(&def);
      b2CircleShape shape;
      shape.m_radius = kRadius;
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.density = 1;
      fd.friction = 0.4f;
      fd.filter.categoryBits = 1 << 9;
      body->CreateFixture(&fd);
      bodies.push_back(body);
    };
    BuildLevel(b, drops);
    Timings t;
    const float h = kDt / static_cast<float>(s.subSteps);
    for (int i = 0; i < 1500; ++i) {
      if (i == 50) world.DestroyBody(pin);
      t.ms.push_back(TimeMs([&] {
        for (int k = 0; k < s.subSteps; ++k) world.Step(h, s.velocityIterations, s.positionIterations);
      }));
    }
    int lost = 0;
    for (b2Body* body : bodies) {
      lost += body->GetPosition().y < -0.1f || std::fabs(body->GetPosition().x) > 7.0f;
    }
    t.Report(state);
    state.counters["tunnelled"] = lost;
  }
}

// ---- The shipped water drop ----------------------------------------------------------------
// A level fills its tank with copies of LiquidPhysics/WaterDrop (radius 0.45, rotation frozen)
// under a block scaled 0.3, one local unit apart, at gravity scale 10: in the world that is a
// circle of radius 0.135 every 0.3. BM_ShippedDrops builds that through the engine (scene
// objects, the prefab, the level's block fill, the physics service) and times whole engine
// frames of one fixed step; BM_BareDrops is the same scene in Box2D alone with the same
// settings: 0.02 s split into the same sub-steps and iterations, the same speed clamp after
// each sub-step, continuous collision off. The two are registered alternately, so each pair
// runs back to back in one process (add --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=N for more rounds).
//
// The scene: a tank whose floor is a kinematic pin, pulled (destroyed) after 0.5 s; the drops
// fall through a funnel into a cup. Counters over the 30 s: mean_ms, p99_ms, max_ms per step;
// fall_mean_ms (the 2 s after the pull), rest_mean_ms (the last 5 s), asleep_s (seconds after
// the pull until every drop sleeps, -1 if never), awake_end, escaped (drops that passed through
// a collider: below the cup floor or outside the walls; must be 0). BM_BareDrops also reports
// the engine's ratio over it in the same run (fall_ratio, rest_ratio), how many steps both
// stood exactly alike (same_steps: until our sleep rule first acts, first_sleep, the twins
// follow one trajectory) and, over that shared fall, the median of the per-step ratios
// (fall_step_ratio).

constexpr float kShippedRadius = 0.45f * 0.3f;
constexpr float kShippedPitch = 0.3f;
constexpr float kShippedGravityScale = 10;
constexpr float kShippedFriction = 0.05f;
constexpr int kShippedSteps = 1500;
constexpr int kShippedPull = 25;

struct ShippedLayout {
  int cols = 0, rows = 0;
  float half = 0;       // inner half width of tank and cup
  float pinY = 0;
  float topLeftX = 0, topLeftY = 0;  // first drop
};

ShippedLayout ShippedShape(int drops) {
  ShippedLayout l;
  l.cols = drops <= 400 ? 25 : drops <= 1000 ? 40 : 50;
  l.rows = (drops + l.cols - 1) / l.cols;
  l.half = l.cols * kShippedPitch * 0.5f + 0.3f;
  const float cupH = static_cast<float>(drops) * 0.1f / (2 * l.half) + 1.5f;
  const float funnelY = cupH + 1.5f;
  l.pinY = funnelY + l.half * 0.6f + 3.0f;
  l.topLeftX = -(l.cols - 1) * kShippedPitch * 0.5f;
  l.topLeftY = l.pinY + 0.15f + kShippedRadius + 0.02f + (l.rows - 1) * kShippedPitch;
  return l;
}

// Walls as (centre, half size, angle); the pin last.
template <typename Box>
void ShippedWalls(const ShippedLayout& l, Box&& box) {
  const float t = 0.15f;  // half thickness: walls are 0.3 thick, as in the levels
  const float top = l.topLeftY + 1.0f;
  box(0.0f, -t, l.half + 2 * t, t, 0.0f);                       // cup floor
  box(-l.half - t, top * 0.5f, t, top * 0.5f, 0.0f);            // left wall, full height
  box(l.half + t, top * 0.5f, t, top * 0.5f, 0.0f);             // right wall
  box(0.0f, top + t, l.half + 2 * t, t, 0.0f);                  // lid
  const float gap = 1.2f, ang = 30.0f;
  const float run = l.half - gap * 0.5f;
  const float c = std::cos(ang * pf::kDeg2Rad), s = std::sin(ang * pf::kDeg2Rad);
  const float cupH = static_cast<float>(l.cols * l.rows) * 0.1f / (2 * l.half) + 1.5f;
  const float cy = cupH + 1.5f + run * 0.5f * s / c;
  box(-(gap * 0.5f + run * 0.5f), cy, run / c * 0.5f, t, -ang);
  box(gap * 0.5f + run * 0.5f, cy, run / c * 0.5f, t, ang);
}

struct ShippedRun {
  Timings t;
  // Per step, untimed: a hash of every drop's position and velocity bits (metres), and whether
  // any drop slept; the bare twin compares its own with the engine's.
  std::vector<uint64_t> trace;
  int firstSleep = -1;
  size_t awakeTotal = 0;
  double fallMean = 0, restMean = 0;
  int asleepStep = -1;
  int awakeEnd = 0;
  int escaped = 0;
};

struct ShippedResult {
  double fallMean = 0, restMean = 0;
  std::vector<double> ms;
  std::vector<uint64_t> trace;
  int firstSleep = -1;
};

// FNV-1a over float bits.
struct TraceHash {
  uint64_t h = 1469598103934665603ull;
  void Mix(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xFF;
      h *= 1099511628211ull;
    }
  }
};
std::map<std::pair<int, int>, ShippedResult>& EngineResults() {
  static std::map<std::pair<int, int>, ShippedResult> r;
  return r;
}

// Stepping variants, the second argument of both cases (0: the engine's default).
pf::PhysicsSettings ShippedSettings(int64_t id) {
  pf::PhysicsSettings s;
  auto set = [&s](float scale, int subSteps, int velocity, int position) {
    s.lengthScale = scale;
    s.subSteps = subSteps;
    s.velocityIterations = velocity;
    s.positionIterations = position;
  };
  switch (id) {
    case 1: set(1, 2, 8, 3); break;  // the choice before Box2D was scaled
    case 2: set(4, 2, 8, 3); break;  // scaled, the old iterations
    case 3: set(4, 3, 4, 2); break;
    case 4: set(4, 2, 4, 3); break;
    case 5:  // the sleep rule before: a speed limit alone, 0.01 m/s for 0.5 s
      s.sleepSpeed = 0.01f;
      s.sleepTime = 0.5f;
      s.sleepTravel = 1e9f;
      s.sleepSinkSpeed = 1e9f;
      s.hangTime = 0;
      break;
    case 6: s.sleepTime = 0; break;  // Box2D's sleeping alone
    default: break;
  }
  return s;
}

// Trial t > 0 nudges every drop sideways by up to 10 micrometres, the same in both cases: the
// fall's cost hangs on the exact trajectory (bare Box2D's broadphase time over the fall of
// 1,000 drops went from 129 to 192 ms with such nudges), so the twins are compared over several
// trajectories. The nudge is in the block's units (one per drop pitch) and moves a drop after
// its body was made, as code moving a fresh drop would; the bare twin makes the same teleport.
float Nudge(int trial, int index) {
  if (trial == 0) return 0;
  uint32_t x = static_cast<uint32_t>(trial) * 2654435761u ^ static_cast<uint32_t>(index) * 40503u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  return (static_cast<float>(x & 0xFFFF) / 65535.0f - 0.5f) * (2e-5f / kShippedPitch);
}

// Where a drop of the block stands, as its transform works it out from the block's (column x,
// row -y, scaled by the pitch): both twins start every drop at exactly the same bits.
float BlockX(const ShippedLayout& l, float column) { return column * kShippedPitch + l.topLeftX; }
float BlockY(const ShippedLayout& l, int row) { return -static_cast<float>(row) * kShippedPitch + l.topLeftY; }

std::string ShippedLabel(const pf::PhysicsSettings& s) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "scale%g_sub%d_it%d/%d_clamp%g_sleep%g", s.lengthScale,
                s.subSteps, s.velocityIterations, s.positionIterations, s.maxSpeed, s.sleepSpeed);
  return buf;
}

double MeanOf(const std::vector<double>& v, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, v.size());
  for (size_t i = from; i < to; ++i) sum += v[i];
  return to > from ? sum / static_cast<double>(to - from) : 0;
}

void ReportShipped(benchmark::State& state, const ShippedRun& r, bool bare) {
  r.t.Report(state);
  // PINFISH_BENCH_STEPS=DIR writes each step's time, one per line, to DIR/<twin>_<drops>_<variant>_<trial>.txt.
  if (const char* dir = std::getenv("PINFISH_BENCH_STEPS"); dir && *dir) {
    std::string name = std::string(bare ? "bare" : "shipped") + "_" + std::to_string(state.range(0)) + "_" +
                       std::to_string(state.range(1)) + "_" + std::to_string(state.range(2));
    if (FILE* f = std::fopen((std::string(dir) + "/" + name + ".txt").c_str(), "w")) {
      for (double v : r.t.ms) std::fprintf(f, "%.4f\n", v);
      std::fclose(f);
    }
  }
  state.counters["fall_mean_ms"] = r.fallMean;
  state.counters["rest_mean_ms"] = r.restMean;
  state.counters["asleep_s"] = r.asleepStep < 0 ? -1.0 : (r.asleepStep - kShippedPull) * kDt;
  state.counters["awake_end"] = r.awakeEnd;
  state.counters["escaped"] = r.escaped;
}

template <typename StepFn, typename AwakeFn, typename PullFn, typename TraceFn>
void RunShipped(ShippedRun& r, StepFn&& step, AwakeFn&& awakeCount, PullFn&& pull, TraceFn&& trace) {
  r.trace.reserve(kShippedSteps);
  // PINFISH_BENCH_COLLECT=FROM:TO counts instructions of steps FROM..TO only, under
  // valgrind --tool=callgrind --collect-atstart=no: on a shared machine the timing cannot resolve
  // a few per cent between the twins, the instruction count can.
  int from = -1, to = -1;
  if (const char* c = std::getenv("PINFISH_BENCH_COLLECT")) std::sscanf(c, "%d:%d", &from, &to);
  for (int i = 0; i < kShippedSteps; ++i) {
    if (i == kShippedPull) pull();
    if (i == from) CALLGRIND_TOGGLE_COLLECT;
    r.t.ms.push_back(TimeMs(step));
    if (i == to) CALLGRIND_TOGGLE_COLLECT;
    r.trace.push_back(trace());
    if (r.firstSleep < 0 && awakeCount() != static_cast<int>(r.awakeTotal)) r.firstSleep = i;
    if (i > kShippedPull && r.asleepStep < 0 && awakeCount() == 0) r.asleepStep = i;
    if (i > kShippedPull && r.asleepStep >= 0 && i % 50 == 0 && awakeCount() != 0) r.asleepStep = -1;
  }
  r.fallMean = MeanOf(r.t.ms, kShippedPull, kShippedPull + 100);
  r.restMean = MeanOf(r.t.ms, kShippedSteps - 250, kShippedSteps);
  r.awakeEnd = awakeCount();
}

// A box as the physics world hands it to Box2D: SetAsBox's four corners given to Set(), which
// orders them its own way and works out normals and centroid from them (not exactly SetAsBox's).
b2PolygonShape CornerBox(float hx, float hy) {
  b2PolygonShape box;
  box.SetAsBox(hx, hy);
  b2Vec2 corners[4];
  std::copy(box.m_vertices, box.m_vertices + 4, corners);
  b2PolygonShape shape;
  shape.Set(corners, 4);
  return shape;
}

bool Escaped(const ShippedLayout& l, float x, float y) {
  return y < -0.05f || std::fabs(x) > l.half + 0.05f;
}

void BM_ShippedDrops(benchmark::State& state) {
  const int drops = static_cast<int>(state.range(0));
  const int variant = static_cast<int>(state.range(1));
  const int trial = static_cast<int>(state.range(2));
  const ShippedLayout l = ShippedShape(drops);
  const pf::PhysicsSettings settings = ShippedSettings(variant);
  state.SetLabel(ShippedLabel(settings));
  pf::InstallPhysics();
  for (auto _ : state) {
    pf::Engine::Get().Reset();
    pf::Physics().SetSettings(settings);
    if (pf::Physics().Settings().lengthScale != settings.lengthScale) {
      state.SkipWithError("the physics world was not empty");
      return;
    }
    pf::GameObject* tpl = pf::engine().LoadResource("LiquidPhysics/WaterDrop");
    if (!tpl) {
      state.SkipWithError("no LiquidPhysics/WaterDrop prefab");
      return;
    }
    // Walls and pin are laid out switched off and woken once complete, as a loaded scene's
    // objects are: a collider woken with its default size would be built, then rebuilt (body
    // and all) at the first step, and Box2D's lists and tree would not be the bare twin's.
    ShippedWalls(l, [](float cx, float cy, float hx, float hy, float a) {
      pf::GameObject* w = pf::engine().CreateObject("wall");
      w->SetActive(false);
      w->transform().SetPosition({cx, cy, 0});
      w->transform().SetRotation(a);
      w->AddComponent<pf::BoxCollider2D>()->size = {2 * hx, 2 * hy};
      w->SetActive(true);
    });
    pf::GameObject* pin = pf::engine().CreateObject("pin");
    pin->SetActive(false);
    pin->transform().SetPosition({0, l.pinY, 0});
    pin->AddComponent<pf::Rigidbody2D>()->bodyType = pf::RigidbodyType2D::Kinematic;
    pin->AddComponent<pf::BoxCollider2D>()->size = {2 * l.half, 0.3f};
    pin->SetActive(true);
    pf::GameObject* block = pf::engine().CreateObject("Water");
    block->transform().SetPosition({l.topLeftX, l.topLeftY, 0});
    block->transform().SetLocalScale({0.3f, 0.3f, 1});
    FillLiquidBlock(block, tpl, liquidType::water, l.rows, l.cols, 1, false, nullptr, nullptr);
    std::vector<pf::Rigidbody2D*> bodies = block->GetComponentsInChildren<pf::Rigidbody2D>();
    if (static_cast<int>(bodies.size()) != drops) {
      state.SkipWithError("the block fill made a different number of drops");
      return;
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
      pf::Transform& t = bodies[i]->transform();
      pf::Vec3 p = t.localPosition();
      t.SetLocalPosition({p.x + Nudge(trial, static_cast<int>(i)), p.y, p.z});
    }
    ShippedRun r;
    r.awakeTotal = bodies.size();
    RunShipped(
        r, [] { pf::engine().Frame(kDt); },
        [&] {
          int n = 0;
          for (pf::Rigidbody2D* rb : bodies) n += pf::Physics().IsAwake(rb->body());
          return n;
        },
        [&] { pf::engine().Destroy(pin); },
        [&] {
          TraceHash h;
          for (pf::Rigidbody2D* rb : bodies) {
            const pf::Vec2 p = pf::Physics().Position(rb->body()), v = pf::Physics().Velocity(rb->body());
            h.Mix(p.x), h.Mix(p.y), h.Mix(v.x), h.Mix(v.y);
          }
          return h.h;
        });
    for (pf::Rigidbody2D* rb : bodies) {
      pf::Vec2 p = rb->position();
      r.escaped += Escaped(l, p.x, p.y);
    }
    ReportShipped(state, r, false);
    EngineResults()[{drops, variant * 100 + trial}] = {r.fallMean, r.restMean, r.t.ms, std::move(r.trace), r.firstSleep};
  }
  pf::Engine::Get().Reset();
  pf::Physics().SetSettings({});
}

void BM_BareDrops(benchmark::State& state) {
  const int drops = static_cast<int>(state.range(0));
  const int variant = static_cast<int>(state.range(1));
  const int trial = static_cast<int>(state.range(2));
  const ShippedLayout l = ShippedShape(drops);
  const pf::PhysicsSettings s = ShippedSettings(variant);  // the engine's stepping settings
  state.SetLabel(ShippedLabel(s));
  // The engine's length scale: lengths, speeds and gravity times k, densities over k^2.
  const float k = s.lengthScale;
  const float density = 1 / (k * k);
  for (auto _ : state) {
    b2World world(b2Vec2(s.gravity.x * k, s.gravity.y * k));
    world.SetContinuousPhysics(s.continuous);
    world.SetAllowSleeping(s.allowSleep);
    ShippedWalls(l, [&](float cx, float cy, float hx, float hy, float a) {
      b2BodyDef def;
      def.position.Set(cx * k, cy * k);
      def.angle = a * pf::kDeg2Rad;
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape shape = CornerBox(hx * k, hy * k);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.friction = 0.4f;
      fd.density = density;
      body->CreateFixture(&fd);
    });
    b2BodyDef pinDef;
    pinDef.type = b2_kinematicBody;
    pinDef.angularDamping = 0.05f;  // Rigidbody2D's default (no effect on a kinematic body)
    pinDef.position.Set(0, l.pinY * k);
    b2Body* pin = world.CreateBody(&pinDef);
    {
      b2PolygonShape shape = CornerBox(l.half * k, 0.15f * k);
      b2FixtureDef fd;
      fd.shape = &shape;
      fd.friction = 0.4f;
      fd.density = density;
      pin->CreateFixture(&fd);
    }
    std::vector<b2Body*> bodies;
    for (int row = 0; row < l.rows; ++row) {
      for (int col = 0; col < l.cols; ++col) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(BlockX(l, static_cast<float>(col)) * k, BlockY(l, row) * k);
        def.fixedRotation = true;
        def.gravityScale = kShippedGravityScale;
        def.angularDamping = 0.05f;
        b2Body* body = world.CreateBody(&def);
        b2CircleShape shape;
        shape.m_radius = kShippedRadius * k;
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.friction = kShippedFriction;
        fd.density = density;
        fd.filter.categoryBits = 1 << 9;
        body->CreateFixture(&fd);
        bodies.push_back(body);
      }
    }
    for (int i = 0; i < drops; ++i) {  // the nudge: a teleport before the first step
      const float n = Nudge(trial, i);
      if (n == 0) continue;
      const b2Vec2 to(BlockX(l, static_cast<float>(i % l.cols) + n) * k, BlockY(l, i / l.cols) * k);
      bodies[static_cast<size_t>(i)]->SetTransform(to, 0);
    }
    const float h = kDt / static_cast<float>(s.subSteps);
    const float maxSpeed = s.maxSpeed * k, maxSpeed2 = maxSpeed * maxSpeed;
    ShippedRun r;
    r.awakeTotal = bodies.size();
    RunShipped(
        r,
        [&] {
          for (int sub = 0; sub < s.subSteps; ++sub) {
            world.Step(h, s.velocityIterations, s.positionIterations);
            if (s.maxSpeed <= 0) continue;
            for (b2Body* b = world.GetBodyList(); b; b = b->GetNext()) {
              if (b->GetType() != b2_dynamicBody || !b->IsAwake()) continue;
              b2Vec2 v = b->GetLinearVelocity();
              float v2 = v.LengthSquared();
              if (v2 > maxSpeed2) b->SetLinearVelocity((maxSpeed / std::sqrt(v2)) * v);
            }
          }
        },
        [&] {
          int n = 0;
          for (b2Body* b : bodies) n += b->IsAwake();
          return n;
        },
        [&] { world.DestroyBody(pin); },
        [&] {
          TraceHash h;
          for (b2Body* b : bodies) {
            const b2Vec2 p = b->GetPosition(), v = b->GetLinearVelocity();
            h.Mix(p.x / k), h.Mix(p.y / k), h.Mix(v.x / k), h.Mix(v.y / k);
          }
          return h.h;
        });
    for (b2Body* b : bodies) r.escaped += Escaped(l, b->GetPosition().x / k, b->GetPosition().y / k);
    ReportShipped(state, r, true);
    auto it = EngineResults().find({drops, variant * 100 + trial});
    if (it != EngineResults().end()) {
      state.counters["fall_ratio"] = r.fallMean > 0 ? it->second.fallMean / r.fallMean : 0;
      state.counters["rest_ratio"] = r.restMean > 0 ? it->second.restMean / r.restMean : 0;
      // Steps after which both twins still stood exactly alike (drop positions and speeds),
      // and the step the engine's first drop slept (our sleep rule; Box2D's own in the twin).
      size_t same = 0;
      while (same < r.trace.size() && same < it->second.trace.size() && r.trace[same] == it->second.trace[same]) ++same;
      state.counters["same_steps"] = static_cast<double>(same);
      state.counters["first_sleep"] = it->second.firstSleep;
      state.counters["bare_first_sleep"] = r.firstSleep;
      // With the same trajectory both twins give Box2D the same work step by step, so each
      // fall step's time can be set against its twin's: the median of those ratios shrugs off
      // what a shared machine does to a few steps of either run.
      if (same >= static_cast<size_t>(kShippedPull + 100)) {
        std::vector<double> q;
        for (int i = kShippedPull; i < kShippedPull + 100; ++i)
          if (r.t.ms[static_cast<size_t>(i)] > 0) q.push_back(it->second.ms[static_cast<size_t>(i)] / r.t.ms[static_cast<size_t>(i)]);
        std::sort(q.begin(), q.end());
        if (!q.empty()) state.counters["fall_step_ratio"] = q[q.size() / 2];
      }
    }
  }
}

// A pipe: one drop per step, each living 10 s (~500 alive), 10,000 steps; memory stays flat.
void BM_Stream(benchmark::State& state) {
  for (auto _ : state) {
    pf::PhysicsWorld w;
    SceneBuilder b;
    b.box = [&](float cx, float cy, float hx, float hy, float a, bool isPin) {
      if (isPin) return;  // the stream needs no held block
      pf::BodyId body = w.CreateBody({.type = pf::BodyType::Static, .position = {cx, cy}, .angleDeg = a});
      w.AddBox(body, {hx, hy}, {}, 0);
    };
    b.drop = [](float, float) {};
    SceneShape shape = BuildLevel(b, 500);
    struct Live {
      pf::BodyId id;
      int expires;
    };
    std::vector<Live> live;
    size_t head = 0, peak = 0;
    long rssAt2000 = 0;
    Timings t;
    for (int i = 0; i < 10000; ++i) {
      t.ms.push_back(TimeMs([&] {
        while (head < live.size() && live[head].expires <= i) w.DestroyBody(live[head++].id);
        pf::BodyId d = w.CreateBody({.position = {shape.emitterX + (i % 7) * 0.01f, shape.emitterY}});
        w.AddCircle(d, kRadius, {}, {.layer = 9});
        w.SetVelocity(d, {0, -2});
        live.push_back({d, i + 500});
        w.Step(kDt);
      }));
      if (head > 4096) {
        live.erase(live.begin(), live.begin() + static_cast<long>(head));
        head = 0;
      }
      peak = std::max(peak, w.BodyCount());
      if (i == 2000) rssAt2000 = RssKb();
    }
    t.Report(state);
    state.counters["peak_bodies"] = static_cast<double>(peak);
    state.counters["rss_kb_step2000"] = static_cast<double>(rssAt2000);
    state.counters["rss_kb_step10000"] = static_cast<double>(RssKb());
  }
}


// How many of 100 small drops (r 0.12) falling 15 units pass through a 0.2-thick pin.
// args: config, gravity scale
void BM_TunnelProbe(benchmark::State& state) {
  const int64_t config = state.range(0);
  const float gravityScale = static_cast<float>(state.range(1));
  state.SetLabel(ConfigName(config));
  for (auto _ : state) {
    pf::PhysicsWorld w(Config(config));
    pf::BodyId pin = w.CreateBody({.type = pf::BodyType::Static, .position = {0, 0}});
    w.AddBox(pin, {3.5f, 0.1f}, {}, 0);
    // Side walls so rolling drops stay on the pin: only a pass through it counts.
    w.AddBox(pin, {0.15f, 2.5f}, {-3.65f, 2.4f}, 0);
    w.AddBox(pin, {0.15f, 2.5f}, {3.65f, 2.4f}, 0);
    std::vector<pf::BodyId> ids;
    for (int i = 0; i < 100; ++i) {
      pf::BodyId d = w.CreateBody({.position = {(i % 10 - 4.5f) * 0.26f + (i / 10) * 0.003f,
                                                15.0f + (i / 10) * 0.26f},
                                   .gravityScale = gravityScale});
      w.AddCircle(d, 0.12f, {}, {.layer = 9});
      ids.push_back(d);
    }
    Timings t;
    for (int i = 0; i < 250; ++i) t.ms.push_back(TimeMs([&] { w.Step(kDt); }));
    int lost = 0;
    for (pf::BodyId id : ids) lost += w.Position(id).y < 0;
    t.Report(state);
    state.counters["tunnelled"] = lost;
  }
}

void FunnelArgs(benchmark::internal::Benchmark* b) {
  for (int n : {400, 1000, 2000}) {
    for (int config : {0, 1, 2, 3, 4}) b->Args({n, config, 1});
    b->Args({n, 0, 10});  // water drops: gravity scale 10
  }
}

}  // namespace

// Engine and bare twin alternate: each count and variant runs as a pair.
// Arguments: drops, stepping variant, trial (0: the block as the level lays it).
#define PF_SHIPPED_TRIAL(drops, variant, trial)                                                       \
  BENCHMARK(BM_ShippedDrops)->Args({drops, variant, trial})->Iterations(1)->Unit(benchmark::kMillisecond); \
  BENCHMARK(BM_BareDrops)->Args({drops, variant, trial})->Iterations(1)->Unit(benchmark::kMillisecond)
#define PF_SHIPPED_PAIR(drops, variant) PF_SHIPPED_TRIAL(drops, variant, 0)
PF_SHIPPED_TRIAL(400, 0, 0);
PF_SHIPPED_TRIAL(400, 0, 1);
PF_SHIPPED_TRIAL(400, 0, 2);
PF_SHIPPED_TRIAL(1000, 0, 0);
PF_SHIPPED_TRIAL(1000, 0, 1);
PF_SHIPPED_TRIAL(1000, 0, 2);
PF_SHIPPED_TRIAL(2000, 0, 0);
PF_SHIPPED_TRIAL(2000, 0, 1);
PF_SHIPPED_TRIAL(2000, 0, 2);
PF_SHIPPED_PAIR(400, 1);
PF_SHIPPED_PAIR(1000, 1);
PF_SHIPPED_PAIR(2000, 1);
PF_SHIPPED_PAIR(400, 2);
PF_SHIPPED_PAIR(1000, 2);
PF_SHIPPED_PAIR(2000, 2);
PF_SHIPPED_PAIR(1000, 3);
PF_SHIPPED_PAIR(2000, 3);
PF_SHIPPED_PAIR(1000, 4);
PF_SHIPPED_PAIR(2000, 4);
// Sleep rules (no bare twin: bare Box2D sleeps its own way).
// 600: the most liquid a level may hold (puzzle/LiquidBudget.h).
BENCHMARK(BM_ShippedDrops)->ArgsProduct({{400, 600, 1000, 2000}, {5, 6}, {0}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Funnel)->Apply(FunnelArgs)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FunnelBareBox2D)
    ->Args({400, 0})->Args({1000, 0})->Args({2000, 0})
    ->Args({400, 1})->Args({1000, 1})->Args({2000, 1})
    ->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TunnelProbe)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 10}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stream)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  pf::SetLogToStderr(false);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
