/*
 * Turns a level's winning plan into hints of rising grade, from one ring at a target to a playback
 * by the host. Update starts afresh when the current level changes; NextGrade picks the grade and
 * its price, and Give carries it out, at once or from the video's callback. ShowRings sets the
 * texts and arrows, then PlaceRings puts the rings at their targets and LayOutWaits spreads the
 * labels. They share shownRings_, which ShowRings holds within both the ring list and the plan's
 * steps, so indexes below it are valid in both.
 */
#include "ui/PlanHints.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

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
  t.Field("arrows", &PlanHints::arrows);
  t.Field("button", &PlanHints::button);
  t.Field("gradeCosts", &PlanHints::gradeCosts);
  t.Op("NextGrade", &PlanHints::NextGrade);
}

void PlanHints::Awake() { Instance = this; }

void PlanHints::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

// The grade goes back to 0, so the first tap on the new level gives grade 1 again.
void PlanHints::StartLevel(int level) {
  level_ = level;
  grade_ = 0;
  std::string err;
  hasPlan_ = level > 0 && ReadLevelPlan(level, plan_, err);
  // A level without a plan is an ordinary case and just hides the button; other read errors are
  // logged as well.
  if (!hasPlan_ && level > 0 && err.find("not shipped") == std::string::npos) LogError("hints: " + err);
  ShowRings(0);
  if (GameObject* b = button.get()) b->SetActive(hasPlan_);
}

void PlanHints::Update() {
  // A level after the fish selection starts without a scene load: a run of its own.
  if (LevelSelectionHandler::currentLevel != level_) StartLevel(LevelSelectionHandler::currentLevel);
  // If 4 actions were recorded when grade 1 was given, the fifth takes the ring away. grade_ stays
  // 1, so the next tap gives grade 2.
  if (grade_ == 1 && shownRings_ > 0 && LevelRecord().actions().size() > actionsAtGrade1_) ShowRings(0);
  if (LevelState::verdict != LevelState::Verdict::None && shownRings_ > 0) ShowRings(0);
  // Done on each update, because a target may move, may not have been found yet, or the window may
  // have changed size.
  PlaceRings();
}

void PlanHints::NextGrade() {
  if (!hasPlan_ || RewardVideoOnScreen() || !UIHandlerBase::Instance || !UIHandlerBase::Instance->CanHint()) return;
  // Grades 0, 1 and 2 lead to 1, 2 and 3, and 3 stays at 3, so a further tap asks for the playback
  // again.
  const int next = grade_ < kGrades ? grade_ + 1 : kGrades;
  // The table starts at index 0 for grade 1. With two entries, grade 3 would read index 2, finds
  // none, and costs 0.
  const int cost = next - 1 < static_cast<int>(gradeCosts.size()) ? gradeCosts[static_cast<size_t>(next - 1)] : 0;
  // A replay passing this tap again gives what was paid for then.
  if (cost == 1 && !LevelRecord().Paused()) {
    // The ad controller calls back only when the video paid out; a video closed early gives nothing.
    if (AskRewardVideo<PlanHints>(this, [next](PlanHints& h) { h.Give(next); })) return;
  }
  // Reached when the cost is not 1, when the record is paused, or when no video could be asked
  // for. Once a video has been asked for, the method has already left, and the callback gives the
  // grade it captured by value.
  Give(next);
}

void PlanHints::Give(int g) {
  if (g == 1) {
    grade_ = 1;
    // Update compares the record with this count to notice the player's next action.
    actionsAtGrade1_ = LevelRecord().actions().size();
    ShowRings(1);
  } else if (g == 2) {
    grade_ = 2;
    ShowRings(plan_.steps.size());
  } else {
    // The grade comes with the moment the host brings back (GhostShown).
    LevelRecord().RequestGhost(ScriptForScreen(plan_.script));
  }
}

// Runs after the level has been put back, so ShowRings drops the old places and the rings are
// pinned to the targets as they stand now.
void PlanHints::GhostShown() {
  grade_ = kGrades;
  ShowRings(plan_.steps.size());
}

// The first move reads "first" whatever its wait says. A number is printed without trailing zeros,
// so "0.30" gives "after 0.3 s"; text that strtod cannot read gives "after 0 s".
std::string PlanHints::WaitLabel(const LevelPlanStep& s, size_t i) {
  if (i == 0 || s.wait == "start") return "first";
  if (s.wait == "rest") return "when still";
  char buf[32];
  std::snprintf(buf, sizeof buf, "after %g s", std::strtod(s.wait.c_str(), nullptr));
  return buf;
}

void PlanHints::ShowRings(size_t count) {
  // With 7 steps and 5 rings, 5 are shown. The limit also covers a call with 0, which hides the
  // whole set.
  shownRings_ = std::min(count, std::min(rings.size(), plan_.steps.size()));
  // Rings already on screen lose their place too, so PlaceRings records their targets anew.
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
  // Arrows pair with rings by index; those from shownRings_ on are switched off.
  for (size_t i = 0; i < arrows.size(); ++i) ShowArrow(i, i < shownRings_);
  // This has to follow the loop above, since PlaceRings skips inactive rings. Placing them now
  // also spares a frame at their old position.
  PlaceRings();
}

// A request to show is turned into a hide when the move has no path of at least two points, as for
// a tap.
void PlanHints::ShowArrow(size_t i, bool on) {
  GameObject* a = arrows[i].get();
  if (!a) return;
  std::vector<Vec2> path;
  if (on) path = MovePath(plan_, i);
  on = path.size() >= 2;
  if (on) {
    // The line stops inside the head, whose tip is the release point.
    constexpr float kHeadInset = 0.5f;
    const Vec2 end = path.back(), before = path[path.size() - 2];
    const Vec2 d = end - before;
    const float len = std::hypot(d.x, d.y);
    // A last stroke of almost no length has no direction, so the head points right and the
    // division by zero is avoided.
    const Vec2 dir = len > 1e-4f ? Vec2{d.x / len, d.y / len} : Vec2{1, 0};
    std::vector<Vec3> line;
    for (size_t k = 0; k + 1 < path.size(); ++k) line.push_back(Vec3(path[k].x, path[k].y));
    // A last stroke 2 units long is cut by 0.5, one of 0.6 by 0.3. Without the half-length limit
    // the line could run back past the point before.
    const float inset = std::min(kHeadInset, len * 0.5f);
    line.push_back(Vec3(end.x - dir.x * inset, end.y - dir.y * inset));
    if (auto* l = a->GetComponent<LineRenderer>()) l->positions = line;
    if (GameObject* c = a->transform().Find("Core"))
      if (auto* l = c->GetComponent<LineRenderer>()) l->positions = line;
    if (GameObject* h = a->transform().Find("Head")) {
      h->transform().SetPosition(Vec3(end.x, end.y));
      // Radians to degrees, counted from pointing right: a last stroke straight up gives 90.
      h->transform().SetRotation(std::atan2(dir.y, dir.x) * 57.29578f);
    }
  }
  if (a->activeSelf() != on) a->SetActive(on);
}

// Works in three passes: collect the hand's points from the script, keep the real bends, then
// leave out overshoots. The result is either empty or has at least two points, as the first and
// last are kept throughout.
std::vector<Vec2> PlanHints::MovePath(const LevelPlan& plan, size_t step) {
  std::vector<Vec2> pts;
  const Camera* cam = Camera::main();
  if (step >= plan.steps.size() || plan.steps[step].kind == "tap" || !cam) return pts;
  std::istringstream in(plan.script);
  bool inMove = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    double t, x, y;
    std::string verb;
    if (!(ls >> t >> verb)) continue;
    // Script lines carry no step number, so the press is found by its time: a step at 1.20 matches
    // a "down" at 1.202 but not one at 1.21. From there lines are read up to the next "up".
    if (!inMove && verb == "down" && std::fabs(t - plan.steps[step].time) < 0.005) inMove = true;
    if (!inMove) continue;
    if (verb == "up") break;
    if ((verb != "down" && verb != "drag") || !(ls >> x >> y)) continue;
    // Script y runs down from the top and the camera's runs up, so y 100 becomes 1280 - 100 =
    // 1180.
    const Vec3 w = cam->ScreenToWorldPointIn({static_cast<float>(x), kPlanHeight - static_cast<float>(y)},
                                             {kPlanWidth, kPlanHeight});
    pts.push_back(w.xy());
  }
  if (pts.size() < 2) return {};
  // Bends only: a hand's path is many short steps, the arrow a few strokes.
  constexpr float kBend = 0.25f;  // world units off the straight stroke
  std::vector<bool> keep(pts.size(), false);
  keep.front() = keep.back() = true;
  // Spans still to be checked, kept on a stack instead of recursing. A span is split at its
  // farthest point if that lies over kBend from the straight line between its ends. For (0,0),
  // (1,0.1), (2,2) the middle is about 0.64 off and is kept.
  std::vector<std::pair<size_t, size_t>> spans{{0, pts.size() - 1}};
  while (!spans.empty()) {
    auto [a, b] = spans.back();
    spans.pop_back();
    const Vec2 ab = pts[b] - pts[a];
    const float len = std::hypot(ab.x, ab.y);
    float far = 0;
    size_t at = a;
    for (size_t k = a + 1; k < b; ++k) {
      const Vec2 ak = pts[k] - pts[a];
      // The cross product over the length is the distance from the line. Where both ends coincide
      // there is no line, so the distance from the start is used.
      const float off = len > 1e-4f ? std::fabs(ab.x * ak.y - ab.y * ak.x) / len : std::hypot(ak.x, ak.y);
      if (off > far) far = off, at = k;
    }
    if (far > kBend) {
      keep[at] = true;
      spans.push_back({a, at});
      spans.push_back({at, b});
    }
  }
  // A bend the hand doubles back from is an overshoot: the arrow goes straight to where it ends.
  std::vector<Vec2> out;
  for (size_t k = 0; k < pts.size(); ++k) {
    if (!keep[k]) continue;
    if (k > 0 && k + 1 < pts.size() && !out.empty()) {
      // The search cannot run off the end, because the last point is marked as kept.
      size_t next = k + 1;
      while (!keep[next]) ++next;
      const Vec2 in = pts[k] - out.back(), onward = pts[next] - pts[k];
      const float li = std::hypot(in.x, in.y), lo = std::hypot(onward.x, onward.y);
      // The cosine is below -0.85 when the hand turns by more than about 148 degrees. Going 3
      // right and then 1 left gives -1 and drops the point; a right angle gives 0 and keeps it.
      // The way in is measured from the last point put out, not from one just dropped.
      if (li > 1e-4f && lo > 1e-4f && (in.x * onward.x + in.y * onward.y) / (li * lo) < -0.85f) continue;
    }
    out.push_back(pts[k]);
  }
  const Vec2 d = out.back() - out.front();
  if (out.size() == 2 && std::hypot(d.x, d.y) < kBend) return {};  // pressed and let go in place
  return out;
}

// Changes the coordinates of "down" and "drag" lines and passes other lines through as they are.
// Without a camera or a window size, or on a window of the plan's own size, the script comes back
// unchanged.
std::string PlanHints::ScriptForScreen(const std::string& script) {
  const Camera* cam = Camera::main();
  const Vec2 vp{static_cast<float>(Screen().width), static_cast<float>(Screen().height)};
  if (!cam || vp.x <= 0 || vp.y <= 0 || (vp.x == kPlanWidth && vp.y == kPlanHeight)) return script;
  std::istringstream in(script);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line);
    std::string time, verb;
    double x, y;
    if (ls >> time >> verb && (verb == "down" || verb == "drag") && ls >> x >> y) {
      const Vec3 w = cam->ScreenToWorldPointIn({static_cast<float>(x), kPlanHeight - static_cast<float>(y)},
                                               {kPlanWidth, kPlanHeight});
      const Vec2 p = cam->WorldToScreenPointIn(w, vp);
      char buf[96];
      // The time is copied as text, so no rounding shifts the moves. The y is turned back to run
      // down from the top.
      std::snprintf(buf, sizeof buf, "%s %s %.2f %.2f", time.c_str(), verb.c_str(), p.x, vp.y - p.y);
      out += buf;
    } else {
      out += line;
    }
    out += '\n';
  }
  return out;
}

// The first call that finds a target puts the ring there and notes the spot in at_; later calls
// compare the target with that spot and do not follow it.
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
  bool moved = false;
  for (size_t i = 0; i < shownRings_; ++i) {
    GameObject* r = rings[i].get();
    RectTransform* rt = r ? r->GetComponent<RectTransform>() : nullptr;
    Vec2 p;
    // A target that cannot be found leaves its ring unplaced, to be tried again on the next call.
    // A ring switched off below stays off until ShowRings turns it on.
    if (!rt || !r->activeSelf() || !SceneRenderer::ScreenPointOf(plan_.steps[i].target, p)) continue;
    // The limit is 1.5% of the window's height, 19.2 pixels on a height of 1280, so small shaking
    // does not end the ring.
    if (placed_[i]) {
      // Its pin has moved: the ring has done its work (and must not ride away on the pin).
      if (std::hypot(p.x - at_[i].x, p.y - at_[i].y) > vp.y * 0.015f) {
        r->SetActive(false);
        if (i < arrows.size()) ShowArrow(i, false);
        moved = true;
      }
      continue;
    }
    // From here on the ring counts as placed, and a move of its target beyond the limit hides it.
    placed_[i] = true;
    at_[i] = p;
    moved = true;
    // Rings sit at the middle anchor of the full-screen area; screen y runs down.
    rt->SetAnchoredPosition({(p.x - (area.x + area.w / 2)) / scale, -(p.y - (area.y + area.h / 2)) / scale});
  }
  // Labels depend on which rings are up and where, so they are laid out again after a placing or a
  // hiding.
  if (moved) LayOutWaits();
}

// A wait label goes under its ring unless that covers an earlier label or another ring; then
// above, beside, or further off, whichever covers least (and stays on the screen).
void PlanHints::LayOutWaits() {
  struct Box {
    float x0, y0, x1, y1;
    // Boxes that merely touch share no area: a width or height of zero gives 0, as do boxes apart.
    float Overlap(const Box& o) const {
      const float w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
      return w > 0 && h > 0 ? w * h : 0;
    }
  };
  auto around = [](Vec2 c, Vec2 size) { return Box{c.x - size.x / 2, c.y - size.y / 2, c.x + size.x / 2, c.y + size.y / 2}; };
  const RectTransform* area = GetComponent<RectTransform>();
  const Rect canvas = area ? area->CanvasRect() : Rect{0, 0, 0, 0};
  const Box screen = around({0, 0}, {canvas.w, canvas.h});
  struct Taken {
    Box box;
    size_t ring;  // whose ring (or badge); kLabel for a label placed
  };
  constexpr size_t kLabel = ~size_t{0};
  std::vector<Taken> taken;
  std::vector<Vec2> centre(shownRings_);
  std::vector<bool> shown(shownRings_, false);
  // Rings and their badges are entered before the first label is placed, so an early label also
  // keeps clear of later rings.
  for (size_t i = 0; i < shownRings_; ++i) {
    GameObject* r = rings[i].get();
    RectTransform* rt = r ? r->GetComponent<RectTransform>() : nullptr;
    if (!rt || !r->activeSelf()) continue;
    shown[i] = true;
    centre[i] = rt->anchoredPosition();
    taken.push_back({around(centre[i], {110, 110}), i});
    taken.push_back({around(centre[i] + Vec2{-44, 44}, {50, 50}), i});
  }
  // Offsets from the ring's centre in order of preference, as an equal cover keeps the earlier
  // one.
  static const Vec2 kSpots[] = {{0, -66}, {0, 94}, {150, -10}, {-150, -10}, {0, -112}, {0, 140}, {150, -56}, {-150, -56}};
  for (size_t i = 0; i < shownRings_; ++i) {
    if (!shown[i]) continue;
    GameObject* w = rings[i]->transform().Find("Wait");
    RectTransform* wt = w ? w->GetComponent<RectTransform>() : nullptr;
    if (!wt || !w->activeSelf()) continue;
    const Vec2 size = wt->sizeDelta;
    Vec2 best = kSpots[0];
    float least = 1e30f;
    for (Vec2 spot : kSpots) {
      if (canvas.w > 0) {  // kept on the screen: a ring at the edge has its label pushed in
        const Vec2 c = centre[i] + spot;
        // On a canvas 720 wide, a label 120 wide may have its centre at 300 at most. For a ring at
        // x 340 the spot is pushed by -40. The spot is a copy, so the table stays as it is.
        spot.x += std::clamp(c.x, screen.x0 + size.x / 2, std::max(screen.x0, screen.x1 - size.x / 2)) - c.x;
        spot.y += std::clamp(c.y, screen.y0 + size.y / 2, std::max(screen.y0, screen.y1 - size.y / 2)) - c.y;
      }
      const Box b = around(centre[i] + spot, size);
      float cover = 0;
      for (const Taken& t : taken)
        if (t.ring != i) cover += b.Overlap(t.box);  // its own ring aside
      // The small margin stops rounding noise from choosing a later spot over an equal earlier
      // one.
      if (cover < least - 1e-3f) least = cover, best = spot;
      if (least <= 0) break;
    }
    wt->SetAnchoredPosition(best);
    // The placed label now counts as an obstacle for the labels after it; kLabel matches no ring
    // index, so it is not skipped as a ring's own box.
    taken.push_back({around(centre[i] + best, size), kLabel});
  }
}

Var PlanHints::Shown() const {
  Var out = Var::MakeArray();
  const Vec2 vp{static_cast<float>(Screen().width), static_cast<float>(Screen().height)};
  for (size_t i = 0; i < shownRings_; ++i) {
    const GameObject* r = rings[i].get();
    // A hidden ring gets no entry, so a position in the result is not the move's index; "n"
    // carries the number.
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
    Var box = Var::MakeArray();
    if (wt) {
      // Measured on the text's parent, so the box is that of the whole label and not of its text
      // alone.
      const Rect wr = UiScreenRect(w->transform().parent(), vp);
      for (float v : {wr.x, wr.y, wr.w, wr.h}) box.push_back(Var(static_cast<double>(v)));
    }
    e.Set("waitBox", box);
    Var arrow = Var::MakeArray();
    const GameObject* a = i < arrows.size() ? arrows[i].get() : nullptr;
    const Camera* cam = Camera::main();
    if (a && a->activeInHierarchy() && cam) {
      const LineRenderer* l = a->GetComponent<LineRenderer>();
      std::vector<Vec2> pts;
      if (l) for (const Vec3& p : l->positions) pts.push_back(p.xy());
      // The line stops short inside the head, so its last point is replaced by the head's
      // position, the true release point.
      if (const GameObject* h = a->transform().Find("Head"); h && !pts.empty()) pts.back() = h->transform().position().xy();
      for (Vec2 p : pts) {
        const Vec2 s = cam->WorldToScreenPointIn(Vec3(p.x, p.y), vp);
        Var pt = Var::MakeArray();
        pt.push_back(Var(static_cast<double>(s.x)));
        pt.push_back(Var(static_cast<double>(vp.y - s.y)));
        arrow.push_back(pt);
      }
    }
    e.Set("arrow", arrow);
    out.push_back(e);
  }
  return out;
}
