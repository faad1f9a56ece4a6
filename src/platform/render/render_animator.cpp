/*
 * Turns an animator's named bools and triggers into visible changes on its object: children shown
 * or hidden, a wiggle of the rotation and a fade of the alpha. States are read from designer
 * objects and checked there. Setting a parameter, or enabling the component, runs through the
 * states in list order and applies those that hold; the per-frame update then only advances the
 * wiggle and fade chosen by that pass. The wiggle swings around a saved rest rotation, which has
 * to be put back whenever it ends.
 */
#include "platform/render/render_animator.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/render_fields.h"

namespace pf {

namespace {

// Replaces the contents of `out`. If an entry is not a string, the ones before it have already
// been stored, so the result is usable only when this returns true.
bool ReadStrings(const Var& v, std::vector<std::string>& out, std::string& err) {
  if (!v.IsArray()) { err = "expected an array of child paths"; return false; }
  out.clear();
  for (const Var& x : v.items()) {
    if (!x.IsString()) { err = "expected child paths (strings)"; return false; }
    out.push_back(x.AsString());
  }
  return true;
}

}  // namespace

bool FieldTraits<AnimatorState>::Set(AnimatorState& f, const Var& v, FieldContext& ctx, std::string& err) {
  if (!v.IsObject()) { err = "an animator state is an object, got " + v.KindName(); return false; }
  if (!CheckFieldKeys(v, {"parameter", "value", "show", "hide", "wiggleDegrees", "wiggleRate", "alpha", "fadeTime"}, err))
    return false;
  // Starting from defaults means a key left out of the data gets its default, not a value
  // remaining from an earlier read.
  f = AnimatorState{};
  if (const Var* p = v.Find("parameter")) {
    if (!p->IsString()) { err = "parameter: expected a name"; return false; }
    f.parameter = p->AsString();
  }
  if (const Var* x = v.Find("value")) {
    if (!FieldTraits<bool>::Set(f.value, *x, ctx, err)) { err = "value: " + err; return false; }
  }
  if (const Var* x = v.Find("show"); x && !ReadStrings(*x, f.show, err)) { err = "show: " + err; return false; }
  if (const Var* x = v.Find("hide"); x && !ReadStrings(*x, f.hide, err)) { err = "hide: " + err; return false; }
  struct { const char* key; float* out; } nums[] = {{"wiggleDegrees", &f.wiggleDegrees}, {"wiggleRate", &f.wiggleRate},
                                                    {"alpha", &f.alpha}, {"fadeTime", &f.fadeTime}};
  for (auto& n : nums)
    if (const Var* x = v.Find(n.key); x && !FieldTraits<float>::Set(*n.out, *x, ctx, err)) {
      err = std::string(n.key) + ": " + err;
      return false;
    }
  // A negative alpha is allowed on purpose: ApplyState reads it as "leave the alpha alone".
  if (f.wiggleRate < 0 || f.fadeTime < 0) { err = "wiggleRate and fadeTime must not be negative"; return false; }
  // The children must exist below the animator's object once the file is built.
  if (ctx.resolve && ctx.defer) {
    // The check runs later, so it captures its own copies of the resolver and the paths instead of
    // referring to `ctx` and `f`.
    auto resolve = ctx.resolve;
    std::vector<std::string> paths = f.show;
    paths.insert(paths.end(), f.hide.begin(), f.hide.end());
    ctx.defer([resolve, paths](std::string& e) {
      for (const std::string& p : paths)
        if (!resolve("~/" + p)) { e = "the animator has no child \"" + p + "\""; return false; }
      return true;
    });
  }
  return true;
}

// Writes every key that Set accepts, defaults included, so the output can be read back; a key
// added to one belongs in the other.
Var FieldTraits<AnimatorState>::Get(const AnimatorState& f) {
  Var o = Var::MakeObject();
  o.Set("parameter", Var(f.parameter));
  o.Set("value", Var(f.value));
  o.Set("show", FieldTraits<std::vector<std::string>>::Get(f.show));
  o.Set("hide", FieldTraits<std::vector<std::string>>::Get(f.hide));
  o.Set("wiggleDegrees", Var(f.wiggleDegrees));
  o.Set("wiggleRate", Var(f.wiggleRate));
  o.Set("alpha", Var(f.alpha));
  o.Set("fadeTime", Var(f.fadeTime));
  return o;
}

bool Animator::GetBool(const std::string& name) const {
  for (const auto& [k, v] : bools_)
    if (k == name) return v;
  // A bool never set reads as false, so a state waiting for false holds from the start.
  return false;
}

void Animator::SetBool(const std::string& name, bool v) {
  bool found = false;
  for (auto& [k, old] : bools_)
    if (k == name) { old = v; found = true; }
  if (!found) bools_.emplace_back(name, v);
  // While the object is inactive the value is only stored; OnEnable applies it later.
  if (isActiveAndEnabled()) Apply(false);
}

void Animator::SetTrigger(const std::string& name) {
  // Kept at most once, so setting a trigger twice before it is used fires it once. It stays
  // pending until a state with value true takes it.
  if (!GetTrigger(name)) triggers_.push_back(name);
  if (isActiveAndEnabled()) Apply(false);
}

void Animator::ResetTrigger(const std::string& name) {
  triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::GetTrigger(const std::string& name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::OnEnable() { Apply(true); }

void Animator::OnDisable() {
  // Puts the rest rotation back so the object is not left tilted, and so the next enable does not
  // save a mid-swing angle as the rest.
  if (haveBase_) transform().SetLocalRotation(baseRotation_);
  haveBase_ = false;
  wiggle_ = -1;
}

// `entry` is true only from OnEnable, and only then do states without a parameter hold. Since
// states apply in order, a later one overrides an earlier one on the same child, alpha or wiggle.
void Animator::Apply(bool entry) {
  int wiggle = -1;
  std::vector<std::string> consumed;
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    bool holds = false, trigger = false;
    if (s.parameter.empty()) {
      holds = entry;
    } else if (GetTrigger(s.parameter)) {
      // A pending trigger takes precedence over a bool of the same name, and a state with value
      // false does not hold while it is pending.
      trigger = true;
      holds = s.value;
      if (holds) consumed.push_back(s.parameter);
    } else {
      holds = GetBool(s.parameter) == s.value;
    }
    if (!holds) continue;
    ApplyState(s);
    // Triggers and entry states cannot start a wiggle: they last for one pass, while a wiggle
    // needs a bool that keeps holding.
    if (!trigger && !s.parameter.empty() && s.wiggleDegrees != 0 && s.wiggleRate > 0) wiggle = static_cast<int>(i);
  }
  // Used triggers are cleared after the loop so that several states can answer the same one.
  for (const std::string& t : consumed) ResetTrigger(t);
  // The rest is saved only when no wiggle is running. Saving it again on a change from one wiggle
  // to another would take a mid-swing angle, and the object would drift.
  if (wiggle >= 0 && !haveBase_) {
    baseRotation_ = transform().localRotation();
    haveBase_ = true;
    wigglePhase_ = 0;
  } else if (wiggle < 0 && haveBase_) {
    transform().SetLocalRotation(baseRotation_);
    haveBase_ = false;
  }
  wiggle_ = wiggle;
}

void Animator::ApplyState(const AnimatorState& s) {
  auto set = [this](const std::vector<std::string>& paths, bool on) {
    for (const std::string& p : paths) {
      if (GameObject* g = transform().Find(p)) g->SetActive(on);
      else LogError("Animator on " + gameObject()->name + ": no child \"" + p + "\"");
    }
  };
  set(s.show, true);
  set(s.hide, false);
  if (s.alpha >= 0) {
    if (s.fadeTime <= 0) {
      SetAlpha(s.alpha);
      fading_ = false;
    } else {
      // Starting from the present alpha avoids a jump when a fade interrupts another: a fade from
      // 1 to 0 cut off at 0.75 continues from 0.75.
      fadeFrom_ = CurrentAlpha();
      fadeTo_ = s.alpha;
      fadeTime_ = s.fadeTime;
      fadeT_ = 0;
      fading_ = true;
    }
  }
}

// Writes to the first kind found: the CanvasGroup, else all graphics on this object, else its
// sprites. CurrentAlpha looks in the same order, so a fade starts from the value it will be
// writing.
void Animator::SetAlpha(float a) {
  a = Clamp01(a);
  if (auto* g = GetComponent<CanvasGroup>()) { g->alpha = a; return; }
  auto graphics = gameObject()->GetComponents<Graphic>();
  for (Graphic* g : graphics) g->color.a = a;
  if (!graphics.empty()) return;
  for (SpriteRenderer* r : gameObject()->GetComponents<SpriteRenderer>()) r->color.a = a;
}

float Animator::CurrentAlpha() const {
  if (auto* g = GetComponent<CanvasGroup>()) return g->alpha;
  if (auto* g = GetComponent<Graphic>()) return g->color.a;
  if (auto* r = GetComponent<SpriteRenderer>()) return r->color.a;
  return 1;
}

bool Animator::Collides() const {
  for (Collider2D* c : gameObject()->GetComponentsInChildren<Collider2D>())
    if (c->enabled()) return true;
  return false;
}

void Animator::Update() {
  float dt = Time().deltaTime;
  // `states` can change after Apply chose the index, so the bounds are checked again each frame.
  if (wiggle_ >= 0 && wiggle_ < static_cast<int>(states.size()) && haveBase_) {
    const AnimatorState& s = states[static_cast<size_t>(wiggle_)];
    // Calm motion: the wiggle holds at its rest and picks up again from there, unless it
    // turns something that collides (the fish in its bowl): that is play, not decoration.
    if (CalmMotion() && !Collides()) {
      transform().SetLocalRotation(baseRotation_);
    } else {
      wigglePhase_ += dt;
      // With 10 degrees at a rate of 2, the sine peaks after 0.125 s, giving rest + 10, and a full
      // swing takes 0.5 s. The angle is always computed from the rest, so errors do not build up.
      transform().SetLocalRotation(baseRotation_ + s.wiggleDegrees * std::sin(2 * kPi * s.wiggleRate * wigglePhase_));
    }
  }
  if (fading_) {
    fadeT_ += dt;
    // A fade of 0.4 s that has run for 0.1 s gives k = 0.25. Clamping makes the last step land
    // exactly on the target, however long the frame was.
    float k = fadeTime_ > 0 ? Clamp01(fadeT_ / fadeTime_) : 1;
    SetAlpha(Lerp(fadeFrom_, fadeTo_, k));
    if (k >= 1) fading_ = false;
  }
}

PF_REGISTER_COMPONENT(Animator) {
  // Only the states are designer data; bools and triggers exist at run time and are set by code.
  t.Field("states", &Animator::states);
}

}  // namespace pf
