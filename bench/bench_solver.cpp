// The level solver: a whole solve of a level, reported as plans per second and CPU per plan.
// Level 6 (two pins, twelve plans) keeps one iteration short; level 9 (four pins, some 1,400
// plans) is the one a designer waits for. PINFISH_BENCH_SOLVE_JOBS sets the jobs (default 1).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/LevelSolver.h"

namespace {

int Jobs() {
  const char* j = std::getenv("PINFISH_BENCH_SOLVE_JOBS");
  int n = j ? std::atoi(j) : 1;
  return n > 0 ? n : 1;
}

void BM_Solve(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const int jobs = Jobs();
  size_t plans = 0;
  double cpu = 0;
  for (auto _ : state) {
    LevelSolver solver;
    std::string err;
    if (!solver.Run(level, jobs, err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    plans += solver.plans().size();
    for (const SolverPlan& p : solver.plans()) cpu += p.cpuSeconds;
  }
  state.counters["plans/s"] = benchmark::Counter(static_cast<double>(plans), benchmark::Counter::kIsRate);
  state.counters["cpu_ms_per_plan"] = plans ? 1000.0 * cpu / static_cast<double>(plans) : 0.0;
  state.counters["jobs"] = jobs;
}
BENCHMARK(BM_Solve)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
