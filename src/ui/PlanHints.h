#pragma once
// The level's HINT control, graded: each tap gives more of the solver's most forgiving winning
// plan. Grade 1 rings the pin to pull first, grade 2 numbers every move with the wait before it,
// grade 3 has the host play the plan by itself (a ghost, taps shown) and come back to the moment
// of the tap. A drag or hose move also gets an arrow along the hand's path. Levels that ship no plan show no HINT. What each grade costs is the designer table
// `gradeCosts` in the scene (one place): 0 free, 1 a reward video where one is ready, else free.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/level_plan.h"
#include "platform/core/var.h"

class PlanHints : public pf::Component {
 public:
  std::vector<pf::Ref<pf::GameObject>> rings;  // one per move, in order; each has "Number" and "Wait" texts
  // One per move, in the world: a line (with a "Core" line) and a "Head", laid along a drag's path.
  std::vector<pf::Ref<pf::GameObject>> arrows;
  pf::Ref<pf::GameObject> button;              // the HINT control
  std::vector<int> gradeCosts;                 // by grade (1, 2, 3); missing: free

  static constexpr int kGrades = 3;
  static PlanHints* Instance;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  // The HINT control: the next grade (the last one again plays the plan again).
  void NextGrade();
  int grade() const { return grade_; }
  bool HasPlan() const { return hasPlan_; }
  // The host has played the plan and put the level back to the tap that asked: the grade it gave.
  void GhostShown();
  // What the rings show now: [{ "n", "wait", "target", "x", "y", "waitBox", "arrow" }] with the
  // ring's centre, the wait label's [x, y, w, h] and the arrow's points (its tip last) in screen
  // pixels (origin top-left), for the state dump and tests.
  pf::Var Shown() const;
  // "after 0.3 s", "when still": the wait before move `i` as the ring shows it.
  static std::string WaitLabel(const pf::LevelPlanStep& s, size_t i);
  // The screen the solver played its plans on: their pixels are on it.
  static constexpr float kPlanWidth = 720, kPlanHeight = 1280;
  // The plan's script with its pointer pixels moved from the plan's screen to this one (through
  // the world, as the camera shows it), so a ghost drags what the plan dragged at any size.
  static std::string ScriptForScreen(const std::string& script);
  // The path of move `step` (its press to its release) in world units, bends only; empty for a tap.
  static std::vector<pf::Vec2> MovePath(const pf::LevelPlan& plan, size_t step);

 private:
  void StartLevel(int level);
  void Give(int g);
  void ShowRings(size_t count);
  void PlaceRings();
  void LayOutWaits();
  void ShowArrow(size_t i, bool on);
  int level_ = -1;
  bool hasPlan_ = false;
  pf::LevelPlan plan_;
  int grade_ = 0;
  size_t shownRings_ = 0;
  size_t actionsAtGrade1_ = 0;
  std::vector<bool> placed_;    // by ring: put by its pin (where the pin was then: at_)
  std::vector<pf::Vec2> at_;
  pf::Vec2 viewport_;  // the first pull after grade 1 ends its ring
};
