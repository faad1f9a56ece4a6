#pragma once
// What a solved level comes to: the table a level designer reads and the JSON report the
// game's hints read. Every winning plan is listed with its forgiveness (the share of its move
// order's timings that still win, then how many single-wait changes still win), so a hint can
// pick the most forgiving plan without solving at run time.
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/LevelSolver.h"
#include "platform/core/var.h"

class SolverReport {
 public:
  SolverReport(int level, const LevelSolver& solver);

  // The table; `jobs` for the cost line.
  void Print(std::ostream& out, int jobs) const;
  // The report as JSON: the same for the same level and assets, run after run (no timings).
  pf::Var ToVar() const;

  int plansTried() const { return tried_; }
  int plansWon() const { return won_; }

 private:
  struct Measure {
    int orderWins = 0, orderPlans = 0;   // plans of the same move order (its timings)
    int neighbourWins = 0, neighbours = 0;  // plans one wait away
    std::vector<std::vector<std::string>> waitsThatWin;  // per step, the waits there that win
  };
  Measure MeasureOf(size_t plan) const;
  bool MoreForgiving(size_t a, size_t b) const;
  pf::Var PlanVar(const SolverPlan& plan, const Measure* m) const;
  std::string OneLine(const SolverPlan& plan) const;
  const SolverPlan* Fixed(SolverPlan::Kind k) const;

  int level_;
  const LevelSolver& solver_;
  std::map<std::vector<int>, std::vector<size_t>> byOrder_;  // grid plans by their move order
  int tried_ = 0, won_ = 0, throughIgnorePipe_ = 0;
  std::vector<size_t> winners_;  // indices of winning grid plans, most forgiving first
  std::vector<Measure> measures_;  // of winners_, in the same order
  long shortest_ = -1;
};
