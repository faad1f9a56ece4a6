// Frame cost of the 2D drawing layer on the offscreen software renderer at 720x1280:
// a gradient background, liquid drops, shapes and labels, as a busy level draws them.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/device/render_device.h"

namespace {

using pf::Color;
using pf::RenderDevice;
using pf::Vec2;

// Times drawing calls on an offscreen device, first as a whole frame and then one part at a time.
// Each benchmark builds its own device, and its drops where it needs them, before the timed loop,
// so setup stays out of the figures. The loop body submits draws through the shared helpers and
// ends each pass with Present. The whole-frame case passes the helpers the same shape and label
// counts as the separate ones, so their times can be compared.
constexpr int kW = 720, kH = 1280;

std::unique_ptr<RenderDevice> MakeDevice() {
  // Logging goes off first, so messages do not mix with the benchmark's report.
  pf::SetLogToStderr(false);
  auto d = RenderDevice::CreateOffscreen(kW, kH);
  // Callers dereference the result unchecked, so a failed creation ends the run here.
  if (!d) std::abort();
  return d;
}

// Drops in a few settled blocks, like the pools of a level: 11 px radius, 17 px apart.
std::vector<Vec2> Pools(int count, uint32_t seed) {
  // A fixed seed repeats the same jitter on each run, which keeps timings comparable.
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> jitter(-3, 3);
  const Vec2 origins[] = {{110, 300}, {400, 760}, {120, 820}};
  std::vector<Vec2> drops;
  for (int i = 0; i < count; ++i) {
    // Drops are dealt round the three origins in turn, then fill rows of 12. With i = 40, pool is
    // 1 and k is 13: column 1, row 1, so (417, 777) before jitter.
    int pool = i % 3, k = i / 3;
    Vec2 o = origins[pool];
    drops.push_back({o.x + (k % 12) * 17 + jitter(rng), o.y + (k / 12) * 17 + jitter(rng)});
  }
  return drops;
}

void DrawLiquid(RenderDevice& d, const std::vector<Vec2>& drops, int layer) {
  d.BeginLiquid(layer);
  for (const Vec2& p : drops) d.AddLiquidDrop(p, 11);
  d.EndLiquid({0.12f, 0.47f, 0.82f, 0.93f}, {0.56f, 0.83f, 1, 1});
}

void DrawShapes(RenderDevice& d, int count) {
  for (int i = 0; i < count; ++i) {
    // Ten shapes to a row. For i = 27, x is 480, y is 560 and the kind is 2, an ellipse. A count
    // of 50 gives ten of each kind.
    float x = 60.f + (i % 10) * 60, y = 200.f + (i / 10) * 180;
    switch (i % 5) {
      case 0: d.FillRoundedRect({x, y, 50, 120}, 14, {0.89f, 0.77f, 0.55f, 1});
              d.StrokeRoundedRect({x, y, 50, 120}, 14, 4, {0.35f, 0.25f, 0.16f, 1}); break;
      case 1: d.FillCapsule({x, y}, {x + 150, y}, 11, {0.79f, 0.81f, 0.84f, 1});
              d.StrokeCircle({x - 25, y}, 23, 12, {0.36f, 0.39f, 0.44f, 1}); break;
      case 2: d.FillEllipse({x, y}, 57, 42, 0, {1, 0.54f, 0.12f, 1});
              d.StrokeEllipse({x, y}, 57, 42, 0, 3.5f, {0.54f, 0.23f, 0, 1}); break;
      case 3: d.FillPolygon({{x, y}, {x + 40, y + 10}, {x + 20, y + 20}, {x + 40, y + 40}, {x, y + 40}},
                            {0.3f, 0.7f, 0.3f, 1}); break;
      case 4: d.DrawPolyline({{x, y}, {x + 30, y + 20}, {x + 60, y}, {x + 90, y + 20}}, 5, {0.1f, 0.1f, 0.1f, 1});
              break;
    }
  }
}

void DrawTexts(RenderDevice& d, int count) {
  for (int i = 0; i < count; ++i) {
    // Building the label string falls inside the timed loop, so its cost counts too.
    d.DrawText(i == 0 ? "LEVEL 12" : "Label " + std::to_string(i), i == 0 ? 46 : 24, i % 2 == 0,
               {360, 60.f + i * 110}, pf::TextAlignH::Center, pf::TextAlignV::Middle, {1, 1, 1, 1},
               {0.08f, 0.19f, 0.23f, 1}, 2);
  }
}

void BM_Frame(benchmark::State& state) {
  auto d = MakeDevice();
  const int drops = static_cast<int>(state.range(0));
  std::vector<Vec2> pool = Pools(drops, 7);
  for (auto _ : state) {
    // The gradient spans the full target, so it must come before the other draws.
    d->FillVerticalGradient({0, 0, kW, kH}, {0.06f, 0.43f, 0.48f, 1}, {0.66f, 0.9f, 0.88f, 1});
    DrawShapes(*d, 50);
    DrawLiquid(*d, pool, 0);
    DrawTexts(*d, 10);
    d->Present();
  }
  state.counters["drops"] = drops;
}
BENCHMARK(BM_Frame)->Arg(600)->Arg(400)->Unit(benchmark::kMillisecond);

// The liquid alone, per cell size: density splat, distance field, colouring blended into the frame.
void BM_Liquid(benchmark::State& state) {
  auto d = MakeDevice();
  // Set before the loop, so each timed pass uses the cell size from the second argument.
  d->SetLiquidCellSize(static_cast<int>(state.range(1)));
  std::vector<Vec2> pool = Pools(static_cast<int>(state.range(0)), 7);
  for (auto _ : state) {
    DrawLiquid(*d, pool, 0);
    d->Present();
  }
}
BENCHMARK(BM_Liquid)->Args({400, 3})->Args({600, 3})->Args({400, 2})->Unit(benchmark::kMillisecond);

// The parts of a frame on their own, to see where the time goes.
void BM_Background(benchmark::State& state) {
  auto d = MakeDevice();
  for (auto _ : state) {
    d->FillVerticalGradient({0, 0, kW, kH}, {0.06f, 0.43f, 0.48f, 1}, {0.66f, 0.9f, 0.88f, 1});
    d->Present();
  }
}
BENCHMARK(BM_Background)->Unit(benchmark::kMillisecond);

void BM_Shapes50(benchmark::State& state) {
  auto d = MakeDevice();
  for (auto _ : state) {
    DrawShapes(*d, 50);
    d->Present();
  }
}
BENCHMARK(BM_Shapes50)->Unit(benchmark::kMillisecond);

void BM_Texts10(benchmark::State& state) {
  auto d = MakeDevice();
  for (auto _ : state) {
    DrawTexts(*d, 10);
    d->Present();
  }
}
BENCHMARK(BM_Texts10)->Unit(benchmark::kMillisecond);

}  // namespace

// Outside the unnamed namespace because it defines main, which must be global.
BENCHMARK_MAIN();
