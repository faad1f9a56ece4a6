/*
 * Adds up the liquid a level will make and refuses the scene when a level is over the limit.
 * DropsOn counts the makers on one object, Walk carries that count through the whole subtree, and
 * CheckLevel compares the sum and words the error. Check applies this to each level in turn and
 * stops at the first failure.
 */
#include "puzzle/LiquidBudget.h"

#include <functional>

#include "puzzle/ParticleGenerator.h"
#include "puzzle/WaterCreator.h"
#include "puzzle/WaterGenerator.h"

using namespace pf;

namespace {

// The drops of the liquid makers on `g` itself.
long long DropsOn(GameObject* g) {
  long long n = 0;
  for (auto* w : g->GetComponents<WaterCreator>()) {
    // Widened before multiplying, so large counts don't overflow int. A 10 by 12 block gives 120,
    // or 145 if it is also a pipe with a drop to pour.
    n += static_cast<long long>(w->rows) * w->columns;
    if (w->isPipe && w->waterParticle.get()) n += LiquidBudget::kStreamDrops;
  }
  for (auto* w : g->GetComponents<WaterGenerator>()) n += static_cast<long long>(w->rows) * w->columns;
  for (auto* p : g->GetComponents<ParticleGenerator>()) n += static_cast<long long>(p->rows) * p->columns;
  return n;
}

void Walk(GameObject* g, const std::function<void(GameObject*)>& fn) {
  fn(g);
  for (GameObject* c : g->transform().children()) Walk(c, fn);
}

bool CheckLevel(GameObject* level, std::string& err) {
  long long total = 0;
  std::vector<std::string> holders;
  Walk(level, [&](GameObject* g) {
    long long n = DropsOn(g);
    // An object whose sum is zero or less is left out, so it can't lower the total.
    if (n <= 0) return;
    total += n;
    holders.push_back(g->name);
  });
  // Exactly 600 drops still pass; 601 fail.
  if (total <= LiquidBudget::kMaxDropsPerLevel) return true;
  // One line: the level, the total, and the objects (each name once, with its count).
  std::string names;
  // Groups neighbouring equal names: A, A, B is written as "A" x2, "B".
  for (size_t i = 0; i < holders.size();) {
    size_t j = i;
    while (j < holders.size() && holders[j] == holders[i]) ++j;
    if (!names.empty()) names += ", ";
    names += "\"" + holders[i] + "\"" + (j - i > 1 ? " x" + std::to_string(j - i) : "");
    if (names.size() > 300) {
      names += ", ...";
      break;
    }
    i = j;
  }
  err = "level \"" + level->name + "\" holds " + std::to_string(total) + " drops of liquid, more than the " +
        std::to_string(LiquidBudget::kMaxDropsPerLevel) + " a level may hold (" + names + ")";
  return false;
}

// Runs during static initialisation, so the check is registered without anyone calling into this
// code.
const bool registered = [] {
  RegisterSceneCheck(&LiquidBudget::Check);
  return true;
}();

}  // namespace

long long LiquidBudget::DropsUnder(GameObject* obj) {
  long long total = 0;
  if (obj) Walk(obj, [&](GameObject* g) { total += DropsOn(g); });
  return total;
}

bool LiquidBudget::Check(const std::vector<GameObject*>& roots, std::string& err) {
  (void)registered;
  for (GameObject* root : roots) {
    if (!root) continue;
    if (root->name == "Levels") {
      for (GameObject* level : root->transform().children())
        if (!CheckLevel(level, err)) return false;
    } else if (!CheckLevel(root, err)) {
      return false;
    }
  }
  return true;
}
