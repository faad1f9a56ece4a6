/*
 * Counts, ranks and writes out the plans a LevelSolver played. The constructor does the measuring
 * once: it groups the grid plans by move order, collects the winners, measures each against its
 * group and sorts them; the output methods then only read the result. winners_, shortest_ and the
 * groups hold indices into the solver's plan list, and measures_ runs parallel to winners_, so
 * those two must change together. The solver is held by reference: it must outlive the report and
 * keep its plans unchanged.
 */
#include "app/SolverReport.h"

#include <algorithm>
#include <cstdio>
#include <map>

using namespace pf;

namespace {

// Serves as the group key, so plans that differ only in their waits fall together: moves 2, 0 with
// waits "1", "4" and with waits "2", "2" both give {2, 0}.
std::vector<int> OrderOf(const SolverPlan& p) {
  std::vector<int> o;
  for (const SolverStep& s : p.steps) o.push_back(s.move);
  return o;
}

std::vector<std::string> WaitsOf(const SolverPlan& p) {
  std::vector<std::string> w;
  for (const SolverStep& s : p.steps) w.push_back(s.wait);
  return w;
}

const char* const kWaitNames[] = {"0.3", "1", "2", "4", "rest"};

}  // namespace

SolverReport::SolverReport(int level, const LevelSolver& solver) : level_(level), solver_(solver) {
  const std::vector<SolverPlan>& plans = solver.plans();
  for (size_t i = 0; i < plans.size(); ++i) {
    // Other kinds are not part of the grid; counting them would skew the win share and the groups.
    if (plans[i].kind != SolverPlan::Kind::Grid) continue;
    ++tried_;
    byOrder_[OrderOf(plans[i])].push_back(i);
    if (plans[i].outcome != SolverPlan::Outcome::Won) continue;
    ++won_;
    winners_.push_back(i);
    for (const SolverStep& s : plans[i].steps)
      if (solver.moves()[static_cast<size_t>(s.move)].throughIgnorePipe) {
        // One count per winning plan, however many of its moves go through; hence the break.
        ++throughIgnorePipe_;
        break;
      }
  }
  // Measured only after the loop above has filled byOrder_: a group still growing would give too
  // few timings.
  std::vector<Measure> m;
  for (size_t w : winners_) m.push_back(MeasureOf(w));
  // Positions are sorted rather than winners_ itself, because the comparator looks up m and
  // winners_ by the same position.
  std::vector<size_t> order(winners_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto better = [&](size_t a, size_t b) {
    const Measure &ma = m[a], &mb = m[b];
    // orderWins/orderPlans against each other without division.
    long fa = static_cast<long>(ma.orderWins) * mb.orderPlans, fb = static_cast<long>(mb.orderWins) * ma.orderPlans;
    // Whole-number products keep ties exact, so the next rule gets its turn. 2 wins of 5 against 5
    // of 25 compares 2 * 25 = 50 with 5 * 5 = 25, and the first plan leads.
    if (fa != fb) return fa > fb;
    // One is added to every count so that a plan with no neighbours compares as 1/1 instead of
    // turning both products into 0. 3 of 4 against 7 of 8 becomes 4 * 9 = 36 against 8 * 5 = 40,
    // so the second leads.
    long na = static_cast<long>(ma.neighbourWins + 1) * (mb.neighbours + 1);
    long nb = static_cast<long>(mb.neighbourWins + 1) * (ma.neighbours + 1);
    if (na != nb) return na > nb;
    const SolverPlan &pa = solver_.plans()[winners_[a]], &pb = solver_.plans()[winners_[b]];
    if (pa.steps.size() != pb.steps.size()) return pa.steps.size() < pb.steps.size();
    if (pa.endTime != pb.endTime) return pa.endTime < pb.endTime;
    // The plan index comes last, so two different winners never tie and the ranking depends only
    // on the plan list.
    return winners_[a] < winners_[b];
  };
  std::stable_sort(order.begin(), order.end(), better);
  std::vector<size_t> sorted;
  for (size_t i : order) {
    sorted.push_back(winners_[i]);
    measures_.push_back(m[i]);
  }
  winners_ = sorted;
  for (size_t w : winners_) {
    const SolverPlan& p = plans[w];
    if (shortest_ < 0) {
      shortest_ = static_cast<long>(w);
      continue;
    }
    const SolverPlan& s = plans[static_cast<size_t>(shortest_)];
    // Strict comparisons keep the earlier winner on a full tie; winners_ is already sorted here,
    // so that is the one ranked higher.
    if (p.steps.size() < s.steps.size() || (p.steps.size() == s.steps.size() && p.endTime < s.endTime))
      shortest_ = static_cast<long>(w);
  }
}

// Compares the plan with its whole group, itself included, so orderPlans is at least 1. at()
// throws when the order is not in byOrder_, so this is for grid plans only, once they are grouped.
// The same move order means the same number of steps, which lets the waits be compared position by
// position.
SolverReport::Measure SolverReport::MeasureOf(size_t index) const {
  const std::vector<SolverPlan>& plans = solver_.plans();
  const SolverPlan& plan = plans[index];
  const std::vector<int> order = OrderOf(plan);
  const std::vector<std::string> waits = WaitsOf(plan);
  Measure m;
  m.waitsThatWin.resize(plan.steps.size());
  for (size_t o : byOrder_.at(order)) {
    const SolverPlan& other = plans[o];
    const bool wins = other.outcome == SolverPlan::Outcome::Won;
    ++m.orderPlans;
    if (wins) ++m.orderWins;
    std::vector<std::string> w = WaitsOf(other);
    int differ = -1, count = 0;
    for (size_t i = 0; i < w.size(); ++i)
      if (w[i] != waits[i]) {
        differ = static_cast<int>(i);
        ++count;
      }
    if (count == 1) {
      ++m.neighbours;
      if (wins) ++m.neighbourWins;
    }
    // For a winning plan with waits "1", "2", the plan itself (count 0) adds "1" to step 0 and "2"
    // to step 1. A winning "1", "4" differs only at step 1 and adds "4" there, giving {"1"} and
    // {"2", "4"}. `differ` is used only when count is 1.
    if (wins && count <= 1) {
      for (size_t i = 0; i < w.size(); ++i)
        if (count == 0 || static_cast<int>(i) == differ) m.waitsThatWin[i].push_back(w[i]);
    }
  }
  // Waits in the grid's order, not the plans'.
  for (auto& list : m.waitsThatWin) {
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
      auto rank = [](const std::string& s) {
        for (size_t i = 0; i < std::size(kWaitNames); ++i)
          if (s == kWaitNames[i]) return static_cast<int>(i);
        return -1;
      };
      return rank(a) < rank(b);
    });
    // unique drops only adjacent equals, so it has to follow the sort.
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  return m;
}

// Gives the first plan of that kind, or null when none was played; callers must check.
const SolverPlan* SolverReport::Fixed(SolverPlan::Kind k) const {
  for (const SolverPlan& p : solver_.plans())
    if (p.kind == k) return &p;
  return nullptr;
}

std::string SolverReport::OneLine(const SolverPlan& plan) const {
  std::string s;
  for (const SolverStep& step : plan.steps) {
    char b[160];
    std::snprintf(b, sizeof b, "%s%.2f %s", s.empty() ? "" : ", ", step.time,
                  solver_.moves()[static_cast<size_t>(step.move)].label.c_str());
    s += b;
  }
  return s.empty() ? "(no move)" : s;
}

// `m` must be the measure of this very plan, as its lists are indexed by step. It is null for the
// fixed plans, which belong to no group, and the win-share fields are then left out.
Var SolverReport::PlanVar(const SolverPlan& plan, const Measure* m) const {
  Var v = Var::MakeObject();
  Var steps = Var::MakeArray();
  for (size_t i = 0; i < plan.steps.size(); ++i) {
    const SolverStep& s = plan.steps[i];
    const SolverMove& move = solver_.moves()[static_cast<size_t>(s.move)];
    Var step = Var::MakeObject();
    step.Set("target", move.target);
    step.Set("move", move.label);
    step.Set("kind", move.kind);
    step.Set("wait", s.wait);
    step.Set("time", s.time);
    if (m) {
      Var list = Var::MakeArray();
      for (const std::string& w : m->waitsThatWin[i]) list.push_back(w);
      step.Set("waitsThatWin", list);
    }
    steps.push_back(step);
  }
  v.Set("steps", steps);
  v.Set("outcome", LevelSolver::OutcomeName(plan.outcome));
  v.Set("endTime", plan.endTime);
  if (m) {
    v.Set("forgiveness", m->orderPlans ? static_cast<double>(m->orderWins) / m->orderPlans : 0.0);
    v.Set("orderWins", m->orderWins);
    v.Set("orderPlans", m->orderPlans);
    v.Set("neighbourWins", m->neighbourWins);
    v.Set("neighbours", m->neighbours);
  }
  v.Set("frames", static_cast<int64_t>(plan.frames));
  v.Set("script", solver_.Script(plan));
  return v;
}

Var SolverReport::ToVar() const {
  Var r = Var::MakeObject();
  r.Set("level", level_);
  r.Set("pipe", solver_.pipeLevel());
  Var moves = Var::MakeArray();
  for (const SolverMove& m : solver_.moves()) {
    Var mv = Var::MakeObject();
    mv.Set("target", m.target);
    mv.Set("move", m.label);
    mv.Set("kind", m.kind);
    if (m.kind == "hose") mv.Set("throughIgnorePipe", m.throughIgnorePipe);
    moves.push_back(mv);
  }
  r.Set("moves", moves);
  Var waits = Var::MakeArray();
  for (const char* w : kWaitNames) waits.push_back(w);
  r.Set("waits", waits);
  const SolverPlan* none = Fixed(SolverPlan::Kind::NoInput);
  const SolverPlan* first = Fixed(SolverPlan::Kind::FirstTry);
  const SolverPlan* all = Fixed(SolverPlan::Kind::AllAtOnce);
  Var sum = Var::MakeObject();
  sum.Set("plansTried", tried_);
  sum.Set("plansWon", won_);
  sum.Set("winFraction", tried_ ? static_cast<double>(won_) / tried_ : 0.0);
  sum.Set("solvable", won_ > 0);
  sum.Set("noInput", none ? LevelSolver::OutcomeName(none->outcome) : "not played");
  sum.Set("firstTry", first ? LevelSolver::OutcomeName(first->outcome) : "not played");
  sum.Set("allAtOnce", all ? LevelSolver::OutcomeName(all->outcome) : "not played");
  sum.Set("winsThroughIgnorePipe", throughIgnorePipe_);
  int64_t frames = 0;
  // Adds up the fixed plans too, unlike plansTried.
  for (const SolverPlan& p : solver_.plans()) frames += p.frames;
  sum.Set("framesPlayed", frames);
  r.Set("summary", sum);
  if (shortest_ >= 0) {
    // measures_ is indexed by rank but shortest_ by plan, so the rank is looked up. The search
    // succeeds because shortest_ was taken from winners_.
    size_t k = static_cast<size_t>(std::find(winners_.begin(), winners_.end(), static_cast<size_t>(shortest_)) - winners_.begin());
    r.Set("shortest", PlanVar(solver_.plans()[static_cast<size_t>(shortest_)], &measures_[k]));
    r.Set("mostForgiving", PlanVar(solver_.plans()[winners_[0]], &measures_[0]));
  } else {
    r.Set("shortest", nullptr);
    r.Set("mostForgiving", nullptr);
  }
  r.Set("noInputPlan", none ? PlanVar(*none, nullptr) : Var());
  r.Set("firstTryPlan", first ? PlanVar(*first, nullptr) : Var());
  r.Set("allAtOncePlan", all ? PlanVar(*all, nullptr) : Var());
  Var winning = Var::MakeArray();
  for (size_t i = 0; i < winners_.size(); ++i) winning.push_back(PlanVar(solver_.plans()[winners_[i]], &measures_[i]));
  r.Set("winningPlans", winning);
  return r;
}

void SolverReport::Print(std::ostream& out, int jobs) const {
  char b[512];
  std::string moves;
  for (const SolverMove& m : solver_.moves()) moves += (moves.empty() ? "" : ", ") + m.label;
  out << "level " << level_ << (solver_.pipeLevel() ? " (pipe)" : "") << ": " << solver_.moves().size()
      << " moves: " << moves << "\n";
  std::snprintf(b, sizeof b, "  %-16s %d\n  %-16s %d (%.1f %%)\n", "plans tried", tried_, "plans won", won_,
                tried_ ? 100.0 * won_ / tried_ : 0.0);
  out << b;
  if (shortest_ >= 0) {
    const SolverPlan& s = solver_.plans()[static_cast<size_t>(shortest_)];
    std::snprintf(b, sizeof b, "  %-16s %zu steps, won at %.2f s: ", "shortest win", s.steps.size(), s.endTime);
    // The plan is streamed apart from b, so a long one is not cut at the buffer's size.
    out << b << OneLine(s) << "\n";
    const SolverPlan& f = solver_.plans()[winners_[0]];
    const Measure& m = measures_[0];
    std::snprintf(b, sizeof b, "  %-16s wins in %d of %d timings of its order, %d of %d one-wait changes: ",
                  "most forgiving", m.orderWins, m.orderPlans, m.neighbourWins, m.neighbours);
    out << b << OneLine(f) << "\n";
  } else {
    std::snprintf(b, sizeof b, "  %-16s none: no plan wins\n", "shortest win");
    out << b;
  }
  for (SolverPlan::Kind k : {SolverPlan::Kind::NoInput, SolverPlan::Kind::FirstTry, SolverPlan::Kind::AllAtOnce}) {
    const SolverPlan* p = Fixed(k);
    if (!p) continue;
    std::snprintf(b, sizeof b, "  %-16s %s at %.2f s", LevelSolver::KindName(k), LevelSolver::OutcomeName(p->outcome),
                  p->endTime);
    out << b << (p->steps.empty() ? "" : ": " + OneLine(*p)) << "\n";
  }
  if (solver_.pipeLevel()) {
    std::snprintf(b, sizeof b, "  %-16s %d\n", "wins via rock", throughIgnorePipe_);
    out << b;
  }
  long frames = 0;
  double cpu = 0;
  for (const SolverPlan& p : solver_.plans()) {
    frames += p.frames;
    cpu += p.cpuSeconds;
  }
  size_t n = solver_.plans().size();
  // n includes the fixed plans. 400 plays using 8 s of CPU in 2 s of wall time print as 20.00 ms
  // per plan and 200 plans/s. The checks avoid dividing by zero when nothing was played or no wall
  // time was measured.
  std::snprintf(b, sizeof b,
                "  %-16s %zu plays, %ld frames (%.0f per plan), %.2f ms CPU per plan, %.0f plans/s with %d jobs, "
                "%.2f s\n",
                "cost", n, frames, n ? static_cast<double>(frames) / static_cast<double>(n) : 0.0,
                n ? 1000.0 * cpu / static_cast<double>(n) : 0.0,
                solver_.wallSeconds() > 0 ? static_cast<double>(n) / solver_.wallSeconds() : 0.0, jobs,
                solver_.wallSeconds());
  out << b;
}
