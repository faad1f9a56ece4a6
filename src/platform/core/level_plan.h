#pragma once
// A level's winning plan as the solver shipped it (assets/plans/level_NNN.plans.json, its most
// forgiving plan): the moves in order, with the wait before each, and the plan as a script.
// Read at run time; nothing is solved here. The JSON stays in this file's translation unit.
#include <string>
#include <vector>

namespace pf {

struct LevelPlanStep {
  std::string target;  // the object moved ("Pin4")
  std::string kind;    // "tap", "drag", "hose"
  std::string wait;    // before it: "start" (the first move), "rest" (once all is still), or seconds
  double time = 0;     // seconds from the scene's load
};

struct LevelPlan {
  int level = 0;
  std::vector<LevelPlanStep> steps;
  std::string script;  // the host's script lines that play it
  double endTime = 0;  // seconds from the load to its win
};

// False with `err` when the level ships no plan, or its file is damaged or holds no winning plan.
bool ReadLevelPlan(int level, LevelPlan& out, std::string& err);
// The same from a file's text (tests, and the reader above).
bool ParseLevelPlan(const std::string& text, int level, LevelPlan& out, std::string& err);

}  // namespace pf
