#pragma once
// The most liquid one level may hold: every block of drops, every pouring stream and every copy
// of them together. Per-object limits cannot see copies, and drops all in one spot make the
// physics step's cost explode; a level over the budget is refused when its scene loads, with one
// line naming the objects that hold the liquid.
#include <string>
#include <vector>

#include "platform/core/engine.h"

class LiquidBudget {
 public:
  // Drops a level may hold in all (see docs/liquid-budget.md for how it was chosen).
  static constexpr int kMaxDropsPerLevel = 600;
  // What a pouring stream holds at most (a drop every 0.2 s, each living 5 s).
  static constexpr int kStreamDrops = 25;

  // The drops `obj` and everything under it will make.
  static long long DropsUnder(pf::GameObject* obj);
  // The scene check: each level (a child of "Levels", else each root) within the budget.
  static bool Check(const std::vector<pf::GameObject*>& roots, std::string& err);
};
