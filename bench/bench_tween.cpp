// Cost of the tween service per frame and of the curves themselves.
#include <benchmark/benchmark.h>

#include "platform/time/tween.h"

namespace {

// Measures one 60 Hz frame step with 10, 100 or 1000 looping tweens alive. Items are iterations
// times tweens, so the reported rate is tween updates per second and can be compared across the
// three sizes.
void BM_UpdateEndlessPulses(benchmark::State& state) {
  pf::TweenService svc;
  // Static storage lets the setter lambda write here without a capture.
  static float sink[3];
  for (int i = 0; i < state.range(0); ++i) {
    svc.Add(pf::TweenDesc::Floats(static_cast<uint64_t>(i + 1), {1, 1, 1}, {1.2f, 1.2f, 1.2f}, 0.5f,
                                  [](const float* v) { sink[0] = v[0]; sink[1] = v[1]; sink[2] = v[2]; })
                .SetEase(static_cast<pf::Ease>(i % pf::kEaseCount))
                .SetLoops(-1, pf::LoopType::PingPong));
  }
  for (auto _ : state) {
    svc.Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UpdateEndlessPulses)->Arg(10)->Arg(100)->Arg(1000);

// A page opening: a batch of short tweens added, played out and gone.
void BM_AddPlayOut(benchmark::State& state) {
  pf::TweenService svc;
  static float sink;
  for (auto _ : state) {
    for (int i = 0; i < 20; ++i) {
      // Delays run from 0 to 0.19 s and each tween lasts 0.1 s, so the batch drains after about
      // 0.29 s, some 18 steps of 1/60 s.
      svc.Add(pf::TweenDesc::Value(static_cast<uint64_t>(i + 1), 0.0f, 1.0f, 0.1f, [](float v) { sink = v; })
                  .SetDelay(0.01f * static_cast<float>(i)));
    }
    while (svc.Count() > 0) svc.Update(1.0f / 60.0f, 1.0f / 60.0f);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_AddPlayOut);

// Key 9999 lies outside the 1 to 200 given to the standing tweens, so the stop is aimed at just
// the one added in the same pass.
void BM_StopAllOneKeyAmongMany(benchmark::State& state) {
  pf::TweenService svc;
  for (int i = 0; i < 200; ++i) svc.Add(pf::TweenDesc::Value(static_cast<uint64_t>(i + 1), 0, 1, 1, [](float) {}));
  for (auto _ : state) {
    svc.Add(pf::TweenDesc::Value(9999, 0, 1, 1, [](float) {}));
    benchmark::DoNotOptimize(svc.StopAll(9999, true));
  }
}
BENCHMARK(BM_StopAllOneKeyAmongMany);

void BM_EaseValueAllCurves(benchmark::State& state) {
  float t = 0.0f, acc = 0.0f;
  for (auto _ : state) {
    for (int e = 0; e < pf::kEaseCount; ++e) acc += pf::EaseValue(static_cast<pf::Ease>(e), 0.0f, 1.0f, t);
    // Moving t by 0.001 and wrapping past 1 samples the curves over their whole range, not at one
    // point.
    t += 0.001f;
    if (t > 1.0f) t = 0.0f;
    benchmark::DoNotOptimize(acc);
  }
  state.SetItemsProcessed(state.iterations() * pf::kEaseCount);
}
BENCHMARK(BM_EaseValueAllCurves);

}  // namespace

BENCHMARK_MAIN();
