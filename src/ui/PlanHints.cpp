#include "ui/PlanHints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "economy/RewardVideo.h"
#include "game/LevelState.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/run_state.h"
#include "platform/input/input_record.h"
#include "platform/render/render.h"
#include "platform/render/scene_renderer.h"
#include "ui/LevelSelectionHandler.h"
#include "ui/UIHandlerBase.h"

using namespace pf;

PlanHints* PlanHints::Instance = nullptr;
static RunStatic r1(PlanHints::Instance);
static StaticRegistration s1("PlanHints.grade", [] { return Var(PlanHints::Instance ? PlanHints::Instance->grade() : 0); });
static StaticRegistration s2("PlanHints.shown", [] { return PlanHints::Instance ? PlanHints::Instance->Shown() : Var::MakeArray(); });

PF_REGISTER_COMPONENT(PlanHints) {
  t.Field("rings", &PlanHints::rings);
  t.Field("button", &PlanHints::button);
  t.Field("gradeCosts", &PlanHints::gradeCosts);
  t.Op("NextGrade", &PlanHints::NextGrade);
}

void PlanHints::Awake() { Instance = this; }

void PlanHints::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void PlanHints::StartLevel(int level) {
  level_ = level;
  grade_ = 0;
  std::string err;
  hasPlan_ = level > 0 && ReadLevelPlan(level, plan_, err);
  if (!hasPlan_ && level > 0 && err.find("not shipped") == std::string::npos) LogError("hints: " + err);
  ShowRings(0);
  if (GameObject* b = button.get()) b->SetActive(hasPlan_);
}

void PlanHints::Update() {
  // A level after the fish selection starts without a scene load: a run of its own.
  if (LevelSelectionHandler::currentLevel != level_) StartLevel(LevelSelectionHandler::currentLevel);
  if (grade_ == 1 && shownRings_ > 0 && LevelRecord().actions().size() > actionsAtGrade1_) ShowRings(0);
  if (LevelState::verdict != LevelState::Verdict::None && shownRings_ > 0) ShowRings(0);
  PlaceRings();
}

void PlanHints::NextGrade() {
  if (!hasPlan_ || RewardVideoOnScreen() || !UIHandlerBase::Instance || !UIHandlerBase::Instance->CanHint()) return;
  const int next = grade_ < kGrades ? grade_ + 1 : kGrades;
  const int cost = next - 1 < static_cast<int>(gradeCosts.size()) ? gradeCosts[static_cast<size_t>(next - 1)] : 0;
  // A replay passing this tap again gives what was paid for then.
  if (cost == 1 && !LevelRecord().Paused()) {
    // The ad controller calls back only when the video paid out; a video closed early gives nothing.
    if (AskRewardVideo<PlanHints>(this, [next](PlanHints& h) { h.Give(next); })) return;
  }
  Give(next);
}

void PlanHints::Give(int g) {
  if (g == 1) {
    grade_ = 1;
    actionsAtGrade1_ = LevelRecord().actions().size();
    ShowRings(1);
  } else if (g == 2) {
    grade_ = 2;
    ShowRings(plan_.steps.size());
  } else {
    // The grade comes with the moment the host brings back (GhostShown).
    LevelRecord().RequestGhost(plan_.script);
  }
}

void PlanHints::GhostShown() {
  grade_ = kGrades;
  ShowRings(plan_.steps.size());
}

std::string PlanHints::WaitLabel(const LevelPlanStep& s, size_t i) {
  if (i == 0 || s.wait == "start") return "first";
  if (s.wait == "rest") return "when still";
  char buf[32];
  std::snprintf(buf, sizeof buf, "after %g s", std::strtod(s.wait.c_str(), nullptr));
  return buf;
}

void PlanHints::ShowRings(size_t count) {
  shownRings_ = std::min(count, std::min(rings.size(), plan_.steps.size()));
  placed_.assign(rings.size(), false);
  for (size_t i = 0; i < rings.size(); ++i) {
    GameObject* r = rings[i].get();
    if (!r) continue;
    const bool on = i < shownRings_;
    if (on) {
      if (GameObject* n = r->transform().Find("Number"))
        if (Text* t = n->GetComponent<Text>()) t->text = std::to_string(i + 1);
      if (GameObject* w = r->transform().Find("Wait")) {
        if (GameObject* wt = w->transform().Find("Text"))
          if (Text* t = wt->GetComponent<Text>()) t->text = WaitLabel(plan_.steps[i], i);
        w->SetActive(shownRings_ > 1);  // one ring alone needs no order
      }
    }
    if (r->activeSelf() != on) r->SetActive(on);
  }
  PlaceRings();
}

void PlanHints::PlaceRings() {
  if (shownRings_ == 0) return;
  const Vec2 vp{static_cast<float>(Screen().width), static_cast<float>(Screen().height)};
  if (vp.x != viewport_.x || vp.y != viewport_.y) {
    viewport_ = vp;
    placed_.assign(placed_.size(), false);  // a resized window: every ring again at its pin
  }
  float scale = 1;
  const Rect area = UiScreenRect(gameObject(), vp, &scale);
  if (scale <= 0) return;
  placed_.resize(rings.size(), false);
  at_.resize(rings.size());
  for (size_t i = 0; i < shownRings_; ++i) {
    GameObject* r = rings[i].get();
    RectTransform* rt = r ? r->GetComponent<RectTransform>() : nullptr;
    Vec2 p;
    if (!rt || !r->activeSelf() || !SceneRenderer::ScreenPointOf(plan_.steps[i].target, p)) continue;
    if (placed_[i]) {
      // Its pin has moved: the ring has done its work (and must not ride away on the pin).
      if (std::hypot(p.x - at_[i].x, p.y - at_[i].y) > vp.y * 0.015f) r->SetActive(false);
      continue;
    }
    placed_[i] = true;
    at_[i] = p;
    // Rings sit at the middle anchor of the full-screen area; screen y runs down.
    rt->SetAnchoredPosition({(p.x - (area.x + area.w / 2)) / scale, -(p.y - (area.y + area.h / 2)) / scale});
  }
}

Var PlanHints::Shown() const {
  Var out = Var::MakeArray();
  const Vec2 vp{static_cast<float>(Screen().width), static_cast<float>(Screen().height)};
  for (size_t i = 0; i < shownRings_; ++i) {
    const GameObject* r = rings[i].get();
    if (!r || !r->activeInHierarchy()) continue;
    Var e = Var::MakeObject();
    const GameObject* n = r->transform().Find("Number");
    const GameObject* w = r->transform().Find("Wait/Text");
    const Text* nt = n ? n->GetComponent<Text>() : nullptr;
    const Text* wt = w && w->activeInHierarchy() ? w->GetComponent<Text>() : nullptr;
    e.Set("n", Var(nt ? nt->text : std::string()));
    e.Set("wait", Var(wt ? wt->text : std::string()));
    e.Set("target", Var(plan_.steps[i].target));
    const Rect rc = UiScreenRect(r, vp);
    e.Set("x", Var(static_cast<double>(rc.x + rc.w / 2)));
    e.Set("y", Var(static_cast<double>(rc.y + rc.h / 2)));
    out.push_back(e);
  }
  return out;
}
