/*
 * Turns the JSON text of a shipped plan into a LevelPlan, refusing anything but a complete win for
 * the level asked for. ReadLevelPlan loads the asset and hands its text to ParseLevelPlan, which
 * checks from the outside in: document, level number, plan, outcome, steps, script. The result is
 * built in a local and moved to the caller only after the last check, so a failure leaves `out`
 * untouched and a reason in `err`.
 */
#include "platform/core/level_plan.h"

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/engine.h"

namespace pf {

using nlohmann::json;

namespace {

bool Str(const json& o, const char* key, std::string& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool Num(const json& o, const char* key, double& out) {
  auto it = o.find(key);
  if (it == o.end() || !it->is_number()) return false;
  out = it->get<double>();
  return true;
}

bool ValidWait(const std::string& w) {
  if (w == "start" || w == "rest") return true;
  char* end = nullptr;
  double s = std::strtod(w.c_str(), &end);
  // The number must fill the whole text: "1.5" passes, "1.5s" stops at the 's' and fails, as does
  // "600". Empty text needs its own test, since strtod gives 0 for it and ends on the terminator.
  return !w.empty() && end && *end == '\0' && s >= 0 && s < 600;
}

}  // namespace

bool ParseLevelPlan(const std::string& text, int level, LevelPlan& out, std::string& err) {
  // With exceptions off, bad text comes back as a discarded value to test.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    err = "not JSON";
    return false;
  }
  auto lv = doc.find("level");
  if (lv == doc.end() || !lv->is_number_integer() || lv->get<int64_t>() != level) {
    err = "not the plans of level " + std::to_string(level);
    return false;
  }
  auto plan = doc.find("mostForgiving");
  if (plan == doc.end() || !plan->is_object()) {
    err = "no winning plan";
    return false;
  }
  std::string outcome;
  if (!Str(*plan, "outcome", outcome) || outcome != "won") {
    err = "its plan does not win";
    return false;
  }
  LevelPlan p;
  p.level = level;
  auto steps = plan->find("steps");
  if (steps == plan->end() || !steps->is_array() || steps->empty() || steps->size() > 64) {
    err = "its plan has no steps";
    return false;
  }
  // Times may repeat but not go back: 1, 1, 2.5 passes, 1, 0.5 fails. Starting from 0 also refuses
  // a negative first time.
  double last = 0;
  for (const json& s : *steps) {
    LevelPlanStep st;
    if (!s.is_object() || !Str(s, "target", st.target) || st.target.empty() || !Str(s, "kind", st.kind) ||
        !Str(s, "wait", st.wait) || !ValidWait(st.wait) || !Num(s, "time", st.time) || st.time < last) {
      err = "a step of its plan is malformed";
      return false;
    }
    last = st.time;
    p.steps.push_back(std::move(st));
  }
  if (!Str(*plan, "script", p.script) || p.script.empty() || !Num(*plan, "endTime", p.endTime) || p.endTime < last) {
    err = "its plan has no script";
    return false;
  }
  out = std::move(p);
  return true;
}

bool ReadLevelPlan(int level, LevelPlan& out, std::string& err) {
  char name[48];
  std::snprintf(name, sizeof name, "plans/level_%03d.plans.json", level);
  std::ifstream f(engine().AssetPath(name), std::ios::binary);
  if (!f) {
    err = std::string(name) + " is not shipped";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  if (!ParseLevelPlan(ss.str(), level, out, err)) {
    err = std::string(name) + ": " + err;
    return false;
  }
  return true;
}

}  // namespace pf
