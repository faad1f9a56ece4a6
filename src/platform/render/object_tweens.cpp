/*
 * Describes animations of game objects, graphics and sprites, and connects them to the engine's
 * update. The builders only fill a TweenDesc with start, end and callbacks; nothing runs until
 * PlayTween installs the clock and adds the description. Callbacks hold a Ref and check it before
 * touching their target, because the target may be destroyed while a tween is under way. Tweens
 * are filed under the object's key, which is how StopTweens, PauseTweens and the clock's own
 * clean-up find them again.
 */
#include "platform/render/object_tweens.h"

#include "platform/render/render.h"

namespace pf {

namespace {

// Key 0 stands for no object, so the builders can be called with null.
uint64_t KeyOf(const GameObject* o) { return o ? o->Key() : 0; }

// Interface elements animate on the real clock: pages and pop-ups shown while the
// game is paused (time scale 0) must still slide in and come alive.
bool IsInterface(const GameObject* o) { return o && o->GetComponent<RectTransform>() != nullptr; }

// Passes the engine's frame, destruction and scene events on to the tween list.
class TweenClock : public EngineService {
 public:
  Phase phase() const override { return Phase::Tweens; }
  // Both times are handed over: dt follows the time scale, while tweens marked to ignore it need
  // the unscaled one.
  void AfterUpdate(float dt) override { Tweens().Update(dt, Time().unscaledDeltaTime); }
  // The false asks for no completion: the tweens of a dying object are dropped, not brought to
  // their end.
  void OnObjectDestroyed(GameObject* o) override { Tweens().StopAll(o->Key(), false); }
  void OnSceneUnloaded() override {
    // Tweens of objects kept across the load go on; the rest end with the scene.
    Tweens().KillWhere([](uint64_t key) {
      Ref<GameObject> r;
      GameObject* o = LookupKey(key);
      (void)r;
      // A key that no longer resolves to an object counts as gone, and its tween ends too.
      return o == nullptr || o->sceneId() != Engine::kPersistentScene;
    });
  }
  static GameObject* LookupKey(uint64_t key) {
    // The upper 32 bits are the table index and the lower 32 the generation: 0x0000000500000002 is
    // index 5, generation 2. This must match the way Key() packs them.
    auto idx = static_cast<uint32_t>(key >> 32), gen = static_cast<uint32_t>(key & 0xffffffffu);
    return dynamic_cast<GameObject*>(HandleTable::Get().Lookup(idx, gen));
  }
};

// set and get must work on the same property, since the value get reads becomes the start of what
// set writes.
TweenDesc Vec3Tween(GameObject* o, Vec3 from, Vec3 to, float duration, std::function<void(GameObject*, Vec3)> set,
                    std::function<Vec3(GameObject*)> get) {
  Ref<GameObject> ref = o;
  TweenDesc d = TweenDesc::Floats(KeyOf(o), {from.x, from.y, from.z}, {to.x, to.y, to.z}, duration,
                                  [ref, set](const float* v) {
                                    if (GameObject* g = ref.get()) set(g, {v[0], v[1], v[2]});
                                  });
  d.SetKind(kTweenTransform);
  d.SetIgnoreTimeScale(IsInterface(o));
  // Lets the start be read from the object again instead of using the value passed in. If the
  // object is gone, out keeps what it had.
  d.FromCurrent([ref, get](float* out) {
    if (GameObject* g = ref.get()) {
      Vec3 c = get(g);
      out[0] = c.x; out[1] = c.y; out[2] = c.z;
    }
  });
  return d;
}

TweenDesc FloatTween(GameObject* o, float to, float duration, std::function<void(GameObject*, float)> set,
                     std::function<float(GameObject*)> get, uint32_t kind) {
  Ref<GameObject> ref = o;
  // The start is read while the description is built; a null object gives 0, which no setter will
  // apply.
  float from = o ? get(o) : 0;
  TweenDesc d = TweenDesc::Floats(KeyOf(o), {from}, {to}, duration, [ref, set](const float* v) {
    if (GameObject* g = ref.get()) set(g, v[0]);
  });
  d.SetKind(kind);
  d.SetIgnoreTimeScale(IsInterface(o));
  d.FromCurrent([ref, get](float* out) {
    if (GameObject* g = ref.get()) out[0] = get(g);
  });
  return d;
}

}  // namespace

TweenDesc MoveTo(GameObject* o, Vec3 target, float duration) {
  return Vec3Tween(o, o ? o->transform().position() : Vec3{}, target, duration,
                   [](GameObject* g, Vec3 v) { g->transform().SetPosition(v); },
                   [](GameObject* g) { return g->transform().position(); });
}
// The setter reads the position at each step and replaces only x, so a MoveY running at the same
// time keeps its own axis. The other single-axis moves work the same way.
TweenDesc MoveX(GameObject* o, float x, float duration) {
  return FloatTween(o, x, duration,
                    [](GameObject* g, float v) { Vec3 p = g->transform().position(); p.x = v; g->transform().SetPosition(p); },
                    [](GameObject* g) { return g->transform().position().x; }, kTweenTransform);
}
TweenDesc MoveY(GameObject* o, float y, float duration) {
  return FloatTween(o, y, duration,
                    [](GameObject* g, float v) { Vec3 p = g->transform().position(); p.y = v; g->transform().SetPosition(p); },
                    [](GameObject* g) { return g->transform().position().y; }, kTweenTransform);
}
TweenDesc MoveLocalTo(GameObject* o, Vec3 target, float duration) {
  return Vec3Tween(o, o ? o->transform().localPosition() : Vec3{}, target, duration,
                   [](GameObject* g, Vec3 v) { g->transform().SetLocalPosition(v); },
                   [](GameObject* g) { return g->transform().localPosition(); });
}
TweenDesc MoveLocalX(GameObject* o, float x, float duration) {
  return FloatTween(o, x, duration,
                    [](GameObject* g, float v) { Vec3 p = g->transform().localPosition(); p.x = v; g->transform().SetLocalPosition(p); },
                    [](GameObject* g) { return g->transform().localPosition().x; }, kTweenTransform);
}
TweenDesc MoveLocalY(GameObject* o, float y, float duration) {
  return FloatTween(o, y, duration,
                    [](GameObject* g, float v) { Vec3 p = g->transform().localPosition(); p.y = v; g->transform().SetLocalPosition(p); },
                    [](GameObject* g) { return g->transform().localPosition().y; }, kTweenTransform);
}
TweenDesc ScaleTo(GameObject* o, Vec3 target, float duration) {
  return Vec3Tween(o, o ? o->transform().localScale() : Vec3{1, 1, 1}, target, duration,
                   [](GameObject* g, Vec3 v) { g->transform().SetLocalScale(v); },
                   [](GameObject* g) { return g->transform().localScale(); });
}
// Animates two numbers instead of three and reads z back at each step, so a z scale changed
// elsewhere meanwhile survives.
TweenDesc ScaleXY(GameObject* o, Vec2 target, float duration) {
  Ref<GameObject> ref = o;
  Vec3 s = o ? o->transform().localScale() : Vec3{1, 1, 1};
  TweenDesc d = TweenDesc::Floats(KeyOf(o), {s.x, s.y}, {target.x, target.y}, duration, [ref](const float* v) {
    if (GameObject* g = ref.get()) {
      Vec3 c = g->transform().localScale();
      g->transform().SetLocalScale({v[0], v[1], c.z});
    }
  });
  d.SetKind(kTweenTransform);
  d.SetIgnoreTimeScale(IsInterface(o));
  d.FromCurrent([ref](float* out) {
    if (GameObject* g = ref.get()) { out[0] = g->transform().localScale().x; out[1] = g->transform().localScale().y; }
  });
  return d;
}
// The angles go in as plain numbers without wrapping: from 350 to 10 is a change of -340, not +20.
TweenDesc RotateTo(GameObject* o, float deg, float duration) {
  return FloatTween(o, deg, duration, [](GameObject* g, float v) { g->transform().SetLocalRotation(v); },
                    [](GameObject* g) { return g->transform().localRotation(); }, kTweenTransform);
}
TweenDesc PunchScale(GameObject* o, Vec3 amount, float duration, int vibrato, float elasticity) {
  Ref<GameObject> ref = o;
  Vec3 s = o ? o->transform().localScale() : Vec3{1, 1, 1};
  // The scale at the time of building is the base, and there is no FromCurrent here, so a scale
  // changed between building and playing is not picked up.
  float base[3] = {s.x, s.y, s.z};
  // Calm motion keeps the punch's time (what waits for it still waits) but not its swing.
  const float k = CalmMotion() ? 0.0f : 1.0f;
  float amp[3] = {amount.x * k, amount.y * k, amount.z * k};
  TweenDesc d = TweenDesc::Punch(KeyOf(o), 3, base, amp, duration, vibrato, elasticity, [ref](const float* v) {
    if (GameObject* g = ref.get()) g->transform().SetLocalScale({v[0], v[1], v[2]});
  });
  d.SetKind(kTweenTransform);
  d.SetIgnoreTimeScale(IsInterface(o));
  return d;
}

// The object serves only for the key; set and get carry their own Ref to the component that holds
// the colour. The time scale is left to the caller: ColorTo ignores it, SpriteColorTo keeps the
// default.
static TweenDesc ColorTween(GameObject* o, Color from, Color to, float duration, std::function<void(Color)> set,
                            std::function<Color()> get) {
  TweenDesc d = TweenDesc::Floats(KeyOf(o), {from.r, from.g, from.b, from.a}, {to.r, to.g, to.b, to.a}, duration,
                                  [set](const float* v) { set({v[0], v[1], v[2], v[3]}); });
  d.SetKind(kTweenColor);
  d.FromCurrent([get](float* out) {
    Color c = get();
    out[0] = c.r; out[1] = c.g; out[2] = c.b; out[3] = c.a;
  });
  return d;
}

// Filed under the graphic's game object, so StopTweens on that object reaches it as well.
TweenDesc ColorTo(Graphic* g, Color target, float duration) {
  Ref<Graphic> ref = g;
  return ColorTween(g ? g->gameObject() : nullptr, g ? g->color : Color{}, target, duration,
                    [ref](Color c) { if (Graphic* x = ref.get()) x->color = c; },
                    [ref]() { Graphic* x = ref.get(); return x ? x->color : Color{}; })
      .SetIgnoreTimeScale(true);
}
// Writes only the alpha, so red, green and blue can change meanwhile. ColorTo writes all four, so
// the two running on one graphic would both set the alpha.
TweenDesc AlphaTo(Graphic* g, float alpha, float duration) {
  Ref<Graphic> ref = g;
  GameObject* o = g ? g->gameObject() : nullptr;
  float from = g ? g->color.a : 0;
  TweenDesc d = TweenDesc::Floats(KeyOf(o), {from}, {alpha}, duration, [ref](const float* v) {
    if (Graphic* x = ref.get()) x->color.a = v[0];
  });
  d.SetKind(kTweenColor);
  d.SetIgnoreTimeScale(true);
  d.FromCurrent([ref](float* out) { if (Graphic* x = ref.get()) out[0] = x->color.a; });
  return d;
}
TweenDesc SpriteColorTo(SpriteRenderer* s, Color target, float duration) {
  Ref<SpriteRenderer> ref = s;
  return ColorTween(s ? s->gameObject() : nullptr, s ? s->color : Color{}, target, duration,
                    [ref](Color c) { if (SpriteRenderer* x = ref.get()) x->color = c; },
                    [ref]() { SpriteRenderer* x = ref.get(); return x ? x->color : Color{}; });
}
// Like AlphaTo, but without the call to ignore the time scale.
TweenDesc SpriteAlphaTo(SpriteRenderer* s, float alpha, float duration) {
  Ref<SpriteRenderer> ref = s;
  GameObject* o = s ? s->gameObject() : nullptr;
  float from = s ? s->color.a : 0;
  TweenDesc d = TweenDesc::Floats(KeyOf(o), {from}, {alpha}, duration, [ref](const float* v) {
    if (SpriteRenderer* x = ref.get()) x->color.a = v[0];
  });
  d.SetKind(kTweenColor);
  d.FromCurrent([ref](float* out) { if (SpriteRenderer* x = ref.get()) out[0] = x->color.a; });
  return d;
}

TweenDesc ValueTo(GameObject* o, float from, float to, float duration, std::function<void(float)> onUpdate) {
  Ref<GameObject> ref = o;
  // An empty ref alone could mean either that no object was given or that it has been destroyed.
  // This flag tells them apart: without an object onUpdate always runs, and with one it stops when
  // the object goes.
  bool hasObject = o != nullptr;
  TweenDesc d = TweenDesc::Value(KeyOf(o), from, to, duration, [ref, hasObject, onUpdate](float v) {
    if (!hasObject || ref) onUpdate(v);
  });
  d.SetKind(kTweenValue);
  return d;
}

// A tween of zero length whose delay does the waiting; fn runs as its completion. As in ValueTo, a
// given object that has been destroyed by then cancels the call.
TweenDesc DelayedCall(GameObject* o, float delay, std::function<void()> fn) {
  Ref<GameObject> ref = o;
  bool hasObject = o != nullptr;
  TweenDesc d;
  d.key = KeyOf(o);
  d.kind = kTweenValue;
  d.duration = 0;
  d.delay = delay;
  d.onComplete = [ref, hasObject, fn] {
    if (!hasObject || ref) fn();
  };
  return d;
}

// Installing here means callers need no set-up step before their first tween.
TweenId PlayTween(TweenDesc desc) {
  InstallTweens();
  return Tweens().Add(std::move(desc));
}
// kinds selects by the values the builders set with SetKind, so movement can be stopped while a
// colour change goes on. A null object stops nothing and gives 0.
int StopTweens(GameObject* o, bool complete, uint32_t kinds) { return o ? Tweens().StopAll(o->Key(), complete, kinds) : 0; }
int PauseTweens(GameObject* o) { return o ? Tweens().Pause(o->Key()) : 0; }
int ResumeTweens(GameObject* o) { return o ? Tweens().Resume(o->Key()) : 0; }
bool IsTweening(GameObject* o) { return o && Tweens().IsTweening(o->Key()); }

void InstallTweens() {
  // Made once and never deleted, so the pointer given to the engine stays valid until the program
  // ends. Repeated calls pass the same clock.
  static TweenClock* clock = new TweenClock;
  Engine::Get().AddService(clock);
}

}  // namespace pf
