// Rendering and interface components: camera maths, interface layout, animator
// states, button bindings and the registration of every type with its fields.
#include "platform/render.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/input.h"
#include "platform/log.h"

namespace pf {

// ---- Designer values ----------------------------------------------------------------

namespace {

// Compares without regard to case. The casts matter because tolower is undefined for negative char
// values.
bool SameName(const std::string& a, const char* b) {
  size_t n = std::char_traits<char>::length(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Accepts an index or a name, and leaves `f` untouched on failure. With the eight shape names, 7
// is accepted and 8 gives an error naming the range 0..7.
template <class E, size_t N>
bool ReadNamedEnum(E& f, const Var& v, const char* const (&names)[N], const char* what, std::string& err) {
  if (v.IsInt()) {
    int64_t i = v.AsInt();
    if (i < 0 || i >= static_cast<int64_t>(N)) {
      err = std::string(what) + " number " + std::to_string(i) + " out of range 0.." + std::to_string(N - 1);
      return false;
    }
    f = static_cast<E>(i);
    return true;
  }
  if (v.IsString()) {
    for (size_t i = 0; i < N; ++i)
      if (SameName(v.AsString(), names[i])) { f = static_cast<E>(i); return true; }
    err = std::string("unknown ") + what + " \"" + v.AsString() + "\"";
    return false;
  }
  err = std::string("expected a ") + what + " name or number, got " + v.KindName();
  return false;
}

// The index of a name is cast straight to ShapeKind, so the order must match the enumerators. The
// anchor names below depend on TextAnchor in the same way.
const char* const kShapeNames[] = {"circle", "ellipse", "rect", "roundedRect", "polygon", "capsule", "image", "liquid"};
const char* const kAnchorNames[] = {"upperLeft",  "upperCenter", "upperRight", "middleLeft", "middleCenter",
                                    "middleRight", "lowerLeft",   "lowerCenter", "lowerRight"};

// Rejects misspelt keys, which would otherwise be ignored and leave a default in place. "comment"
// is accepted everywhere as a note; callers make sure `v` is an object first.
bool CheckKeys(const Var& v, std::initializer_list<const char*> keys, std::string& err) {
  for (const auto& [k, val] : v.members()) {
    bool ok = k == "comment";
    for (const char* key : keys) ok = ok || k == key;
    if (!ok) { err = "unknown key \"" + k + "\""; return false; }
  }
  return true;
}

// Replaces the old contents of `out`. A bad entry stops the read with the earlier ones already
// stored, so the result is usable only on true.
bool ReadStrings(const Var& v, std::vector<std::string>& out, std::string& err) {
  if (!v.IsArray()) { err = "expected an array of child paths"; return false; }
  out.clear();
  for (const Var& x : v.items()) {
    if (!x.IsString()) { err = "expected child paths (strings)"; return false; }
    out.push_back(x.AsString());
  }
  return true;
}

// True when `c` is of the named type or derives from it.
bool IsOfType(const Component* c, const std::string& name) {
  // Climbs from the component's own type to its bases by looking up each base name in the
  // registry; a base that is not found ends the climb.
  for (const TypeInfo* t = c->typeInfo(); t; t = t->hasBase ? Registry::Get().Find(t->baseType) : nullptr) {
    if (t->name == name) return true;
    if (!t->hasBase) break;
  }
  return false;
}

// Returns the first match in component order, so with two components of a type the second cannot
// be reached this way.
Component* FindComponentOfType(const GameObject* o, const std::string& name) {
  for (Component* c : o->GetComponents<Component>())
    if (IsOfType(c, name)) return c;
  return nullptr;
}

}  // namespace

bool FieldTraits<ShapeKind>::Set(ShapeKind& f, const Var& v, FieldContext&, std::string& err) {
  return ReadNamedEnum(f, v, kShapeNames, "shape", err);
}

bool FieldTraits<TextAnchor>::Set(TextAnchor& f, const Var& v, FieldContext&, std::string& err) {
  return ReadNamedEnum(f, v, kAnchorNames, "text anchor", err);
}

bool FieldTraits<AnimatorState>::Set(AnimatorState& f, const Var& v, FieldContext& ctx, std::string& err) {
  if (!v.IsObject()) { err = "an animator state is an object, got " + v.KindName(); return false; }
  if (!CheckKeys(v, {"parameter", "value", "show", "hide", "wiggleDegrees", "wiggleRate", "alpha", "fadeTime"}, err))
    return false;
  // Starting from defaults means a key left out gets its default, not the value the state had
  // before.
  f = AnimatorState{};
  if (const Var* p = v.Find("parameter")) {
    if (!p->IsString()) { err = "parameter: expected a name"; return false; }
    f.parameter = p->AsString();
  }
  if (const Var* x = v.Find("value")) {
    if (!FieldTraits<bool>::Set(f.value, *x, ctx, err)) { err = "value: " + err; return false; }
  }
  // Each nested error gets its key in front, for example "show: expected child paths (strings)".
  if (const Var* x = v.Find("show"); x && !ReadStrings(*x, f.show, err)) { err = "show: " + err; return false; }
  if (const Var* x = v.Find("hide"); x && !ReadStrings(*x, f.hide, err)) { err = "hide: " + err; return false; }
  struct { const char* key; float* out; } nums[] = {{"wiggleDegrees", &f.wiggleDegrees}, {"wiggleRate", &f.wiggleRate},
                                                    {"alpha", &f.alpha}, {"fadeTime", &f.fadeTime}};
  for (auto& n : nums)
    if (const Var* x = v.Find(n.key); x && !FieldTraits<float>::Set(*n.out, *x, ctx, err)) {
      err = std::string(n.key) + ": " + err;
      return false;
    }
  // Only these two are refused when negative: a negative alpha means no fade, and negative
  // wiggleDegrees just swings the other way first.
  if (f.wiggleRate < 0 || f.fadeTime < 0) { err = "wiggleRate and fadeTime must not be negative"; return false; }
  // The children must exist below the animator's object once the file is built.
  if (ctx.resolve && ctx.defer) {
    // The check runs after this call has returned, so it owns copies of the resolver and the paths
    // instead of referring to `ctx` or `f`.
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

bool FieldTraits<ButtonBinding>::Set(ButtonBinding& f, const Var& v, FieldContext& ctx, std::string& err) {
  if (!v.IsObject()) { err = "a click binding is an object, got " + v.KindName(); return false; }
  if (!CheckKeys(v, {"target", "component", "op", "arg", "argObject"}, err)) return false;
  // Clears an earlier binding, so an argument or argument object missing from the new value does
  // not linger.
  f = ButtonBinding{};
  const Var* target = v.Find("target");
  const Var* comp = v.Find("component");
  const Var* op = v.Find("op");
  if (!target || !comp || !op || !comp->IsString() || !op->IsString()) {
    err = "a click binding needs \"target\" (path), \"component\" and \"op\" (names)";
    return false;
  }
  f.component = comp->AsString();
  f.op = op->AsString();
  if (const Var* a = v.Find("arg")) f.arg = *a;
  // Check the operation and its argument now, so a wrong button fails the load, not the click.
  OpArg kind = OpArg::None;
  // GameObject is not a component type, so it bypasses the registry here; Click has a matching
  // special case, and the two must stay in step.
  if (f.component == "GameObject") {
    if (f.op != "SetActive") { err = "GameObject bindings support only SetActive"; return false; }
    kind = OpArg::Bool;
  } else {
    const TypeInfo* t = Registry::Get().Find(f.component);
    if (!t) { err = "unknown component type \"" + f.component + "\""; return false; }
    const OpInfo* info = t->FindOp(f.op);
    if (!info) { err = f.component + " has no button operation \"" + f.op + "\""; return false; }
    kind = info->arg;
  }
  bool argOk = true;
  // A null `arg` is the only accepted form for operations without an argument and for those taking
  // a component, which need `argObject` instead.
  switch (kind) {
    case OpArg::None: argOk = f.arg.IsNull(); break;
    case OpArg::Int: argOk = f.arg.IsInt(); break;
    case OpArg::Bool: argOk = f.arg.IsBool(); break;
    case OpArg::Float: argOk = f.arg.IsNumber(); break;
    case OpArg::String: argOk = f.arg.IsString(); break;
    case OpArg::Component: argOk = f.arg.IsNull() && v.Find("argObject"); break;
  }
  if (!argOk) {
    // Indexed by the numeric value of OpArg, so a new argument kind needs its text at the matching
    // position.
    static const char* const kNames[] = {"no argument", "an int \"arg\"", "a bool \"arg\"", "a number \"arg\"",
                                         "a string \"arg\"", "an \"argObject\""};
    err = f.component + "." + f.op + " takes " + kNames[static_cast<int>(kind)];
    return false;
  }
  std::string base = ctx.jsonPath;
  // Reading a reference uses the context's path, so it is extended to name the exact field, then
  // put back after both references are read.
  ctx.jsonPath = base + "/target";
  if (!FieldTraits<Ref<GameObject>>::Set(f.target, *target, ctx, err)) return false;
  if (const Var* ao = v.Find("argObject")) {
    ctx.jsonPath = base + "/argObject";
    if (!FieldTraits<Ref<GameObject>>::Set(f.argObject, *ao, ctx, err)) return false;
  }
  ctx.jsonPath = base;
  if (ctx.defer && f.component != "GameObject") {
    // Runs after the target's reference is resolved (deferred calls run in order).
    ButtonBinding* slot = &f;
    ctx.defer([slot](std::string& e) {
      GameObject* g = slot->target.get();
      if (g && !FindComponentOfType(g, slot->component)) {
        e = "object \"" + g->Path() + "\" has no " + slot->component;
        return false;
      }
      return true;
    });
  }
  return true;
}

Var FieldTraits<ButtonBinding>::Get(const ButtonBinding& f) {
  Var o = Var::MakeObject();
  o.Set("target", FieldTraits<Ref<GameObject>>::Get(f.target));
  o.Set("component", Var(f.component));
  o.Set("op", Var(f.op));
  // Unset optional parts are left out, so a binding without an argument is written the way a
  // designer would write it.
  if (!f.arg.IsNull()) o.Set("arg", f.arg);
  if (f.argObject.IsSet()) o.Set("argObject", FieldTraits<Ref<GameObject>>::Get(f.argObject));
  return o;
}

// Every object reference in the binding has to pass through `map`; a new Ref field missing here
// would keep pointing at the old object.
void FieldTraits<ButtonBinding>::Remap(ButtonBinding& f, const std::function<Object*(Object*)>& map) {
  FieldTraits<Ref<GameObject>>::Remap(f.target, map);
  FieldTraits<Ref<GameObject>>::Remap(f.argObject, map);
}

// ---- Camera ---------------------------------------------------------------------------

static Vec2 ScreenViewport() { return {static_cast<float>(Screen().width), static_cast<float>(Screen().height)}; }

// Picks the first enabled camera in search order. The result is null when there is none, so
// callers must check it.
Camera* Camera::main() {
  for (Camera* c : engine().FindObjectsOfType<Camera>())
    if (c->enabled()) return c;
  return nullptr;
}

float Camera::PixelsPerUnitIn(Vec2 viewport) const {
  // The floor keeps a zero or negative size from dividing by zero. With size 10 and a viewport
  // 1280 pixels high, the result is 1280 / 20 = 64 pixels per unit.
  float half = orthographicSize > 1e-4f ? orthographicSize : 1e-4f;
  return viewport.y / (2 * half);
}

Vec3 Camera::ScreenToWorldPointIn(Vec2 pixel, Vec2 viewport) const {
  float ppu = PixelsPerUnitIn(viewport);
  Vec3 c = transform().position();
  // Measured from the viewport's centre, where the camera looks: at 64 pixels per unit and width
  // 720, pixel x 424 is (424 - 360) / 64 = 1 unit right of the camera. The result lies on the z =
  // 0 plane.
  return {c.x + (pixel.x - viewport.x / 2) / ppu, c.y + (pixel.y - viewport.y / 2) / ppu, 0};
}

// The inverse of ScreenToWorldPointIn for points on z = 0; depth is ignored, as the view is
// orthographic.
Vec2 Camera::WorldToScreenPointIn(Vec3 world, Vec2 viewport) const {
  float ppu = PixelsPerUnitIn(viewport);
  Vec3 c = transform().position();
  return {(world.x - c.x) * ppu + viewport.x / 2, (world.y - c.y) * ppu + viewport.y / 2};
}

Vec3 Camera::ScreenToWorldPoint(Vec2 pixel) const { return ScreenToWorldPointIn(pixel, ScreenViewport()); }
Vec2 Camera::WorldToScreenPoint(Vec3 world) const { return WorldToScreenPointIn(world, ScreenViewport()); }
float Camera::PixelsPerUnit() const { return PixelsPerUnitIn(ScreenViewport()); }

Vec2 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec2 vp = ScreenViewport();
  Vec2 p = WorldToScreenPointIn(world, vp);
  // A window without width or height gives 0 for that axis instead of a division by zero.
  return {vp.x > 0 ? p.x / vp.x : 0, vp.y > 0 ? p.y / vp.y : 0};
}

// ---- LineRenderer ----------------------------------------------------------------------

void LineRenderer::SetPosition(int index, Vec3 p) {
  // A bad index is logged and dropped; the list does not grow, so SetPositionCount has to come
  // first.
  if (index < 0 || index >= positionCount()) {
    LogError("LineRenderer.SetPosition: index " + std::to_string(index) + " outside 0.." +
             std::to_string(positionCount() - 1) + " on " + gameObject()->name);
    return;
  }
  positions[static_cast<size_t>(index)] = p;
}

// ---- Animator ---------------------------------------------------------------------------

bool Animator::GetBool(const std::string& name) const {
  for (const auto& [k, v] : bools_)
    if (k == name) return v;
  return false;
}

void Animator::SetBool(const std::string& name, bool v) {
  bool found = false;
  for (auto& [k, old] : bools_)
    if (k == name) { old = v; found = true; }
  if (!found) bools_.emplace_back(name, v);
  // Applies even when the value did not change, so repeating a call also restarts the fades of the
  // states that hold.
  if (isActiveAndEnabled()) Apply(false);
}

void Animator::SetTrigger(const std::string& name) {
  // A trigger is stored once, so firing it twice while the animator is disabled still applies its
  // states once.
  if (!GetTrigger(name)) triggers_.push_back(name);
  if (isActiveAndEnabled()) Apply(false);
}

void Animator::ResetTrigger(const std::string& name) {
  triggers_.erase(std::remove(triggers_.begin(), triggers_.end(), name), triggers_.end());
}

bool Animator::GetTrigger(const std::string& name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

// The only call with `entry` true. It also applies the bools and triggers that were set while the
// animator was disabled.
void Animator::OnEnable() { Apply(true); }

// Puts the rotation back so the next enable does not take a swung angle as the base. An unfinished
// fade is kept and goes on in Update.
void Animator::OnDisable() {
  if (haveBase_) transform().SetLocalRotation(baseRotation_);
  haveBase_ = false;
  wiggle_ = -1;
}

// Tests all states in list order, applying those that hold, then settles triggers and wiggle once
// at the end. `entry` matters only to states without a parameter.
void Animator::Apply(bool entry) {
  int wiggle = -1;
  std::vector<std::string> consumed;
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    bool holds = false, trigger = false;
    if (s.parameter.empty()) {
      holds = entry;
    } else if (GetTrigger(s.parameter)) {
      // A fired trigger hides a bool of the same name, and a state with `value` false does not
      // hold while it is set.
      trigger = true;
      holds = s.value;
      if (holds) consumed.push_back(s.parameter);
    } else {
      holds = GetBool(s.parameter) == s.value;
    }
    if (!holds) continue;
    ApplyState(s);
    // A later index overwrites an earlier one, so the last wiggling state wins. Trigger and entry
    // states are left out because they apply once and do not go on holding.
    if (!trigger && !s.parameter.empty() && s.wiggleDegrees != 0 && s.wiggleRate > 0) wiggle = static_cast<int>(i);
  }
  // Triggers are cleared after the loop so that several states can react to the same one.
  for (const std::string& t : consumed) ResetTrigger(t);
  // The base is taken only when a wiggle begins. Changing from one wiggling state to another keeps
  // base and phase; taking it again mid-swing would make the object drift.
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
  // Hiding runs after showing, so a child in both lists ends up hidden. A path that is not found
  // is logged and the rest still apply.
  auto set = [this](const std::vector<std::string>& paths, bool on) {
    for (const std::string& p : paths) {
      if (GameObject* g = transform().Find(p)) g->SetActive(on);
      else LogError("Animator on " + gameObject()->name + ": no child \"" + p + "\"");
    }
  };
  set(s.show, true);
  set(s.hide, false);
  // A negative alpha changes nothing and also lets a fade already running finish.
  if (s.alpha >= 0) {
    if (s.fadeTime <= 0) {
      SetAlpha(s.alpha);
      fading_ = false;
    } else {
      // Starting from the present alpha avoids a jump: a fade to 1 interrupted at 0.4 by one to 0
      // goes on from 0.4.
      fadeFrom_ = CurrentAlpha();
      fadeTo_ = s.alpha;
      fadeTime_ = s.fadeTime;
      fadeT_ = 0;
      fading_ = true;
    }
  }
}

// Writes to one kind of carrier only: the CanvasGroup, else all Graphics, else all
// SpriteRenderers.
void Animator::SetAlpha(float a) {
  a = Clamp01(a);
  if (auto* g = GetComponent<CanvasGroup>()) { g->alpha = a; return; }
  auto graphics = gameObject()->GetComponents<Graphic>();
  for (Graphic* g : graphics) g->color.a = a;
  if (!graphics.empty()) return;
  for (SpriteRenderer* r : gameObject()->GetComponents<SpriteRenderer>()) r->color.a = a;
}

// Looks in the same order as SetAlpha, so a fade starts from a value that SetAlpha will then
// change. With no carrier it reports 1.
float Animator::CurrentAlpha() const {
  if (auto* g = GetComponent<CanvasGroup>()) return g->alpha;
  if (auto* g = GetComponent<Graphic>()) return g->color.a;
  if (auto* r = GetComponent<SpriteRenderer>()) return r->color.a;
  return 1;
}

void Animator::Update() {
  float dt = Time().deltaTime;
  // `states` is public and may have shrunk since Apply stored the index, so the range is checked
  // again.
  if (wiggle_ >= 0 && wiggle_ < static_cast<int>(states.size()) && haveBase_) {
    const AnimatorState& s = states[static_cast<size_t>(wiggle_)];
    wigglePhase_ += dt;
    // With 10 degrees at rate 2, a phase of 0.125 s gives sin(pi / 2) = 1, the full swing of base
    // + 10. Adding to the base instead of the current angle prevents build-up.
    transform().SetLocalRotation(baseRotation_ + s.wiggleDegrees * std::sin(2 * kPi * s.wiggleRate * wigglePhase_));
  }
  if (fading_) {
    fadeT_ += dt;
    // A fade of 0.5 s is at k = 0.25 after 0.125 s. Clamping makes the last step land on the
    // target even when a long frame overshoots.
    float k = fadeTime_ > 0 ? Clamp01(fadeT_ / fadeTime_) : 1;
    SetAlpha(Lerp(fadeFrom_, fadeTo_, k));
    if (k >= 1) fading_ = false;
  }
}

// ---- Interface layout --------------------------------------------------------------------

namespace {

// An element's rect in its parent's unscaled space, and the map p * s + t from that
// space to canvas units (scales of the element and of everything above it).
struct UiFrame {
  Rect r;
  // For example, s = 2 and t = 10 put x = 5 at canvas x 20.
  Vec2 s{1, 1};
  Vec2 t{0, 0};
  const Canvas* canvas = nullptr;
};

constexpr Vec2 kDefaultCanvas{720, 1280};

// Scale and offset stay at identity, so a canvas object's own transform does not affect its
// layout.
UiFrame CanvasFrame(const Canvas* c) {
  UiFrame f;
  Vec2 ref = c ? c->referenceSize : kDefaultCanvas;
  f.r = {0, 0, ref.x, ref.y};
  f.canvas = c;
  return f;
}

UiFrame ResolveFrame(const GameObject* o) {
  // The climb ends at the nearest Canvas, even a nested one. A root without a Canvas is laid out
  // in the default canvas.
  if (const Canvas* c = o->GetComponent<Canvas>()) return CanvasFrame(c);
  const GameObject* parent = o->transform().parent();
  UiFrame p = parent ? ResolveFrame(parent) : CanvasFrame(nullptr);
  const RectTransform* rt = o->GetComponent<RectTransform>();
  // Without a RectTransform the object fills its parent's rect, still moved by its local position
  // and scaled about the centre.
  Vec2 aMin = rt ? rt->anchorMin : Vec2{0, 0};
  Vec2 aMax = rt ? rt->anchorMax : Vec2{1, 1};
  Vec2 pivot = rt ? rt->pivot : Vec2{0.5f, 0.5f};
  Vec2 delta = rt ? rt->sizeDelta : Vec2{0, 0};
  Vec2 pos = o->transform().localPosition().xy();
  Vec2 porg{p.r.x, p.r.y}, psize{p.r.w, p.r.h};
  Vec2 lo{porg.x + psize.x * aMin.x, porg.y + psize.y * aMin.y};
  Vec2 hi{porg.x + psize.x * aMax.x, porg.y + psize.y * aMax.y};
  // Size is the anchor span plus the delta. In a parent 720 wide, equal anchors with delta 100
  // give 100; anchors 0 to 1 with delta -40 give 680.
  Vec2 size = hi - lo + delta;
  // The pivot's place in the parent's space: width 720, anchors and pivot at 0.5 and position 10
  // give 360 + 10 = 370. A width of 100 then starts at 370 - 50 = 320.
  Vec2 pv{lo.x + (hi.x - lo.x) * pivot.x + pos.x, lo.y + (hi.y - lo.y) * pivot.y + pos.y};
  UiFrame f;
  f.canvas = p.canvas;
  f.r = {pv.x - size.x * pivot.x, pv.y - size.y * pivot.y, size.x, size.y};
  Vec3 sc = o->transform().localScale();
  // Scaling about the pivot: q = pv + (x - pv) * sc, then the parent's map.
  f.s = {sc.x * p.s.x, sc.y * p.s.y};
  // Keeps the pivot fixed under scaling. With pivot 370, scale 2 and an identity parent, t is 370
  // - 740 = -370, so edges 320 and 420 map to 270 and 470, still centred on 370.
  f.t = {(pv.x - pv.x * sc.x) * p.s.x + p.t.x, (pv.y - pv.y * sc.y) * p.s.y + p.t.y};
  return f;
}

Rect FrameCanvasRect(const UiFrame& f) {
  float x0 = f.r.x * f.s.x + f.t.x, x1 = (f.r.x + f.r.w) * f.s.x + f.t.x;
  float y0 = f.r.y * f.s.y + f.t.y, y1 = (f.r.y + f.r.h) * f.s.y + f.t.y;
  // A negative scale swaps the edges; taking the smaller one and the absolute size keeps the
  // rect's width and height non-negative.
  return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// The canvas fits the window keeping its aspect, centred.
void CanvasPlacement(const UiFrame& f, Vec2 viewport, float& k, Vec2& off, float& refH) {
  Vec2 ref = f.canvas ? f.canvas->referenceSize : kDefaultCanvas;
  // A reference size without area would divide by zero below, so the default stands in for it.
  if (ref.x <= 0 || ref.y <= 0) ref = kDefaultCanvas;
  // The tighter axis decides. A 1080 x 2400 window with a 720 x 1280 canvas gives min(1.5, 1.875)
  // = 1.5, leaving (2400 - 1920) / 2 = 240 pixels above and below.
  k = std::min(viewport.x / ref.x, viewport.y / ref.y);
  off = {(viewport.x - ref.x * k) / 2, (viewport.y - ref.y * k) / 2};
  refH = ref.y;
}

Rect ToScreen(const UiFrame& f, Vec2 viewport, float* pixelScale) {
  Rect cr = FrameCanvasRect(f);
  float k, refH;
  Vec2 off;
  CanvasPlacement(f, viewport, k, off, refH);
  // Only the vertical scale counts here, so an element stretched sideways keeps the same pixel
  // scale.
  if (pixelScale) *pixelScale = k * std::fabs(f.s.y);
  // Flips y from bottom-left to top-left origin: a rect at y 0 and 100 high on a 1280 canvas
  // starts 1180 units from the top.
  return {off.x + cr.x * k, off.y + (refH - (cr.y + cr.h)) * k, cr.w * k, cr.h * k};
}

}  // namespace

Rect UiScreenRect(const GameObject* o, Vec2 viewport, float* pixelScale) {
  // For a null object `pixelScale` is not written, so a caller must not rely on it then.
  if (!o) return {};
  return ToScreen(ResolveFrame(o), viewport, pixelScale);
}

void RectTransform::SetAnchoredPosition(Vec2 p) {
  // The z is carried over, so moving the element in the plane does not change its depth.
  Vec3 lp = transform().localPosition();
  transform().SetLocalPosition({p.x, p.y, lp.z});
}

Rect RectTransform::CanvasRect() const { return FrameCanvasRect(ResolveFrame(gameObject())); }
Rect RectTransform::ScreenRectIn(Vec2 viewport) const { return ToScreen(ResolveFrame(gameObject()), viewport, nullptr); }
Rect RectTransform::ScreenRect() const { return ScreenRectIn(ScreenViewport()); }
float RectTransform::PixelScaleIn(Vec2 viewport) const {
  float s = 0;
  ToScreen(ResolveFrame(gameObject()), viewport, &s);
  return s;
}

// ---- Button ---------------------------------------------------------------------------------

bool Button::IsInteractable() const {
  // One non-interactable group at any level blocks the button, and a group nearer to it cannot
  // lift that. Disabled groups are ignored.
  if (!interactable) return false;
  for (const GameObject* o = gameObject(); o; o = o->transform().parent())
    for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
      if (g->enabled() && !g->interactable) return false;
  return true;
}

// Does not consult IsInteractable; a caller that should respect the disabled look has to ask
// first. Bindings run in list order, each found afresh at click time.
void Button::Click() {
  // Copies: an operation may change the bindings, the listeners or destroy this button.
  std::vector<ButtonBinding> bindings = onClick;
  std::vector<std::function<void()>> listeners = listeners_;
  // Taken before anything runs, as the messages below may be needed after the button is destroyed.
  std::string me = gameObject() ? gameObject()->Path() : std::string("?");
  for (const ButtonBinding& b : bindings) {
    GameObject* target = b.target.get();
    // Checked for each binding because an earlier one may have destroyed the target; only this
    // binding is skipped.
    if (!target) {
      LogError("button " + me + ": the target of " + b.component + "." + b.op + " is gone");
      continue;
    }
    if (b.component == "GameObject" && b.op == "SetActive") {
      target->SetActive(b.arg.AsBool());
      continue;
    }
    Component* c = FindComponentOfType(target, b.component);
    const TypeInfo* t = c ? c->typeInfo() : nullptr;
    const OpInfo* op = t ? t->FindOp(b.op) : nullptr;
    if (!op) {
      LogError("button " + me + ": no " + b.component + "." + b.op + " on " + target->Path());
      continue;
    }
    Component* arg = nullptr;
    if (op->arg == OpArg::Component) {
      GameObject* ao = b.argObject.get();
      if (ao)
        for (Component* cc : ao->GetComponents<Component>())
          if (!op->accepts || op->accepts(cc)) { arg = cc; break; }
      // The operation is still called, with a null component.
      if (!arg) LogError("button " + me + ": " + b.component + "." + b.op + " gets no component of its type");
    }
    op->call(*c, b.arg, arg);
  }
  // Works on the copy, so a listener added during the click first runs on the next one, and one
  // removed during it still runs now.
  for (auto& fn : listeners)
    if (fn) fn();
}

// ---- InputField -------------------------------------------------------------------------------

Ref<InputField> InputField::focused_;

// Writing `text` directly would leave the label showing the old string.
void InputField::SetText(const std::string& t) {
  text = t;
  if (Text* tc = textComponent.get()) tc->text = t;
}

void InputField::Update() {
  // Focus is settled before typing, so characters arriving in the same frame as the press go to
  // the newly pressed field.
  if (Input().GetMouseButtonDown(0)) {
    // Screen rects have their origin top-left; the pointer bottom-left.
    Vec2 p = Input().mousePosition();
    // At screen height 1280, a pointer y of 1200 becomes 80 from the top.
    Vec2 topLeft{p.x, static_cast<float>(Screen().height) - p.y};
    RectTransform* rt = GetComponent<RectTransform>();
    if (rt && rt->ScreenRect().Contains(topLeft)) focused_ = this;
    else if (isFocused()) focused_.reset();
  }
  if (!isFocused()) return;
  // Edits go to a copy, so the label is written only when something changed. Backspace comes
  // before the typed characters.
  std::string t = text;
  if (Input().GetKeyDown(Key::Backspace) && !t.empty()) t.pop_back();
  for (char ch : Input().TypedText())
    if (ch >= 0x20 && ch < 0x7f && static_cast<int>(t.size()) < characterLimit) t.push_back(ch);  // plain ASCII
  if (t != text) SetText(t);
}

void InputField::OnDisable() {
  // The focus is shared by all fields, so a disabled one would keep it and pick up typing again
  // once enabled.
  if (isFocused()) focused_.reset();
}

// ---- Registration -------------------------------------------------------------------------------

PF_REGISTER_COMPONENT(Camera) {
  // These strings are the keys that assets use; renaming one breaks files that contain it.
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("backgroundBottom", &Camera::backgroundBottom);
}

PF_REGISTER_COMPONENT(SpriteRenderer) {
  t.Field("shape", &SpriteRenderer::shape);
  t.Field("size", &SpriteRenderer::size);
  t.Field("cornerRadius", &SpriteRenderer::cornerRadius);
  t.Field("points", &SpriteRenderer::points);
  t.Field("color", &SpriteRenderer::color);
  t.Field("outlineColor", &SpriteRenderer::outlineColor);
  t.Field("outlineWidth", &SpriteRenderer::outlineWidth);
  t.Field("image", &SpriteRenderer::image);
  t.Field("sortingOrder", &SpriteRenderer::sortingOrder);
  t.Field("flipX", &SpriteRenderer::flipX);
  t.Field("liquidGroup", &SpriteRenderer::liquidGroup);
}

PF_REGISTER_COMPONENT(LineRenderer) {
  t.Field("positions", &LineRenderer::positions);
  t.Field("width", &LineRenderer::width);
  t.Field("color", &LineRenderer::color);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.Field("sortingOrder", &LineRenderer::sortingOrder);
  t.Field("textureOffset", &LineRenderer::textureOffset);
  t.Field("dashLength", &LineRenderer::dashLength);
}

PF_REGISTER_COMPONENT(Animator) {
  // Only the states are registered; bools, triggers and the progress of fades and wiggles exist at
  // run time only.
  t.Field("states", &Animator::states);
}

PF_REGISTER_COMPONENT(Canvas) {
  t.Field("sortingOrder", &Canvas::sortingOrder);
  t.Field("referenceSize", &Canvas::referenceSize);
}

PF_REGISTER_COMPONENT(RectTransform) {
  t.Field("anchorMin", &RectTransform::anchorMin);
  t.Field("anchorMax", &RectTransform::anchorMax);
  t.Field("pivot", &RectTransform::pivot);
  t.Field("sizeDelta", &RectTransform::sizeDelta);
}

PF_REGISTER_COMPONENT(CanvasGroup) {
  t.Field("alpha", &CanvasGroup::alpha);
  t.Field("interactable", &CanvasGroup::interactable);
  t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

PF_REGISTER_COMPONENT(Graphic) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

PF_REGISTER_COMPONENT(Image) {
  // The base link lets IsOfType match an Image by the name Graphic, so a click binding can name
  // either.
  t.Base<Graphic>();
  t.Field("shape", &Image::shape);
  t.Field("sprite", &Image::sprite);
  t.Field("points", &Image::points);
  t.Field("cornerRadius", &Image::cornerRadius);
  t.Field("outlineColor", &Image::outlineColor);
  t.Field("outlineWidth", &Image::outlineWidth);
  t.Field("filled", &Image::filled);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
}

PF_REGISTER_COMPONENT(RawImage) {
  t.Base<Graphic>();
  t.Field("texture", &RawImage::texture);
}

PF_REGISTER_COMPONENT(Text) {
  t.Base<Graphic>();
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("bold", &Text::bold);
  t.Field("alignment", &Text::alignment);
  t.Field("outlineColor", &Text::outlineColor);
  t.Field("outlineWidth", &Text::outlineWidth);
}

PF_REGISTER_COMPONENT(Button) {
  t.Field("interactable", &Button::interactable);
  t.Field("onClick", &Button::onClick);
  // Bindings find operations by these names, both at load and at click, so removing one makes
  // assets that use it fail to load. Code listeners are not registered as a field.
  t.Op("Click", &Button::Click);
  t.Op("SetInteractable", &Button::SetInteractable);
}

PF_REGISTER_COMPONENT(InputField) {
  t.Field("text", &InputField::text);
  t.Field("textComponent", &InputField::textComponent);
  t.Field("characterLimit", &InputField::characterLimit);
  // The only operation bindings can call on a field; SetText is for code.
  t.Op("ActivateInputField", &InputField::ActivateInputField);
}

}  // namespace pf
