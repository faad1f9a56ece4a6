/*
 * Holds the rules by which both pin classes answer taps, slide and drag, along with the thin base
 * pin that calls them. A press is turned into one pin per frame by TappedPin, which asks PinAt for
 * the nearest; Taps then flips that pin's switch, and Mover slides it towards whichever end the
 * switch names. Dragger asks PinAt itself and places the pin from the finger's travel since the
 * press. SetUp has to run first, because the start positions and drag direction it stores are what
 * the later steps measure from.
 */
#include "puzzle/PinPullerBase.h"

#include <algorithm>
#include <cmath>


#include "platform/input/input.h"
#include "platform/input/input_record.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "puzzle/PinPuller.h"
#include "services/SoundManager.h"

using namespace pf;

std::function<void()> PinPullerBase::OnPlayerMovedPin;
static RunStatic r1(PinPullerBase::OnPlayerMovedPin);

PF_REGISTER_COMPONENT(PinPullerBase) { PinPullerBase::Register(t); }

// The base twin ignores the play flag: it answers taps and moves at all times.
void PinPullerBase::Start() { PinRules::SetUp(*this); }

void PinPullerBase::Update() {
  PinRules::Taps(*this);
  if (pinTriggered && _pinType == pinType::puller) PinMover();
  else if (_pinType == pinType::dragger) PindDragger();
}

void PinPullerBase::PinPulled() {
  pinTriggered = true;
  _switch = !_switch;
}

// Sets the direction outright instead of flipping it, so freezing an already frozen pin to the
// same end changes nothing. The trigger is set too, so that a puller never tapped before still
// travels to that end.
void PinPullerBase::PinFreezTo(bool toOrigin) {
  pinTriggered = true;
  isPinFreezed = true;
  _switch = !toOrigin;
}

void PinPullerBase::PinMover() { PinRules::Mover(*this); }
void PinPullerBase::PindDragger() { PinRules::Dragger(*this, false); }

namespace PinRules {

std::vector<Collider2D*> AllAtPointer() {
  Camera* cam = Camera::main();
  if (!cam) return {};
  return Physics2D::OverlapPointAll(cam->ScreenToWorldPoint(Input().mousePosition()).xy());
}

Collider2D* FirstAtPointer() {
  Camera* cam = Camera::main();
  if (!cam) return nullptr;
  return Physics2D::OverlapPoint(cam->ScreenToWorldPoint(Input().mousePosition()).xy());
}

bool IsOwnPinCollider(const Collider2D* c, const GameObject* own) {
  return c && c->gameObject() == own && own->CompareTag("Pin");
}

// With the bounds the wrong way round the result is one of the two ends: for min 3 and max 1, a
// value of 2 gives 3 and a value of 5 gives 1.
float ClampUnordered(float v, float min, float max) {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

// In x, orig is the lower bound. In y it is the lower bound only for a cross move; otherwise end
// lies below, so orig.y 0 and end.y -3 keep y between -3 and 0. z passes through untouched.
Vec3 ClampToDragBox(Vec3 p, Vec3 orig, Vec3 end, bool isCrossMove) {
  p.x = ClampUnordered(p.x, orig.x, end.x);
  p.y = isCrossMove ? ClampUnordered(p.y, orig.y, end.y) : ClampUnordered(p.y, end.y, orig.y);
  return p;
}

Vec3 Normalized(Vec3 v) {
  float l = v.Length();
  // Too short a vector has no usable direction; the default vector comes back instead of a
  // division by nearly zero.
  return l > 1e-6f ? v / l : Vec3{};
}

void FinishHint() {
  if (PinPullerBase::OnPlayerMovedPin) PinPullerBase::OnPlayerMovedPin();
}

void PlayPinSound() {
  if (SoundManager::obj) SoundManager::obj->PlaySource3Clip(1, 0, "");
}

// A press that a control of the interface took does not reach the pins behind it.
static bool PointerWentDown() { return Input().GetMouseButtonDown(0) && !Input().PointerConsumed(); }

static bool PointerWorld(Vec2& world) {
  Camera* cam = Camera::main();
  // Without a camera `world` is left unset, so callers must test the result before they use it.
  if (!cam) return false;
  world = cam->ScreenToWorldPoint(Input().mousePosition()).xy();
  return true;
}

float DistanceToPin(const GameObject* pin, Vec2 world) {
  float best = 1e9f;
  for (const Collider2D* c : pin->GetComponents<Collider2D>()) {
    if (!c->enabled()) continue;
    // In the pin's own frame the bar is an upright box and the ring a circle.
    Vec2 local = pin->transform().InverseTransformPoint(world);
    Vec2 scale = pin->transform().lossyScale().xy();
    Vec2 d = local - c->offset;
    if (const auto* box = dynamic_cast<const BoxCollider2D*>(c)) {
      // Only the part outside the half size counts, scaled back to world units. For a box 2 wide
      // and 1 high at scale 1, an offset of (1.5, 0.2) gives 0.5 and 0, so a distance of 0.5.
      float ex = std::max(0.0f, std::fabs(d.x) - box->size.x / 2) * std::fabs(scale.x);
      float ey = std::max(0.0f, std::fabs(d.y) - box->size.y / 2) * std::fabs(scale.y);
      best = std::min(best, std::sqrt(ex * ex + ey * ey));
    } else if (const auto* circle = dynamic_cast<const CircleCollider2D*>(c)) {
      float r = circle->radius * std::fabs(scale.x);
      float len = std::sqrt(d.x * d.x * scale.x * scale.x + d.y * d.y * scale.y * scale.y);
      best = std::min(best, std::max(0.0f, len - r));
    } else if (c->OverlapPoint(world)) {
      // Other shapes count only when the point is inside them; they get no extra reach.
      best = 0;
    }
  }
  return best;
}

GameObject* PinAt(Vec2 world) {
  static uint64_t version = 0;
  static std::vector<Ref<GameObject>> pins;
  // The search through all objects is repeated only when the engine's structure version changes.
  // Between rebuilds a listed pin may die or be switched off, hence the tests in the loop below.
  if (version != engine().StructureVersion()) {
    version = engine().StructureVersion();
    pins.clear();
    engine().ForEachObject([&](GameObject* g) {
      if (g->CompareTag("Pin")) pins.push_back(g);
    });
  }
  GameObject* best = nullptr;
  float bestDistance = kTapReach;
  for (const Ref<GameObject>& r : pins) {
    GameObject* g = r.get();
    if (!g || g->IsDying() || !g->activeInHierarchy()) continue;
    float d = DistanceToPin(g, world);
    // The limit starts at the reach, so a pin exactly 0.4 away is not taken, and of two equally
    // near pins the first listed wins. The second test matters only if kTapReach were 0: it lets a
    // tap inside a pin still count.
    if (d < bestDistance || (d == 0 && bestDistance == 0 && !best)) {
      bestDistance = d;
      best = g;
    }
  }
  return best;
}

namespace {
struct KeptTap {
  bool has = false;
  Vec2 world;
  Ref<GameObject> keeper;
};
KeptTap& Kept() {
  static KeptTap k;
  return k;
}
}  // namespace

GameObject* TappedPin() {
  static uint64_t frame = ~0ull;
  static Ref<GameObject> winner;
  // The first caller in a frame settles the answer and later callers get the same one. Without
  // this the kept tap, which is used up when read, would reach only the first pin to ask.
  if (frame == Time().frame) return winner.get();
  frame = Time().frame;
  winner = nullptr;
  Vec2 world;
  if (PointerWentDown() && PointerWorld(world)) {
    // A fresh press replaces a kept tap even when it hits no pin.
    Kept().has = false;
    winner = PinAt(world);
  } else if (Kept().has) {
    Kept().has = false;
    if (Kept().keeper.get()) winner = PinAt(Kept().world);
  }
  return winner.get();
}

void KeepEarlyTap(GameObject* keeper) {
  Vec2 world;
  if (!PointerWentDown() || !PointerWorld(world)) return;
  // Several waiting pins may store the same press in one frame, so the keeper is just the last of
  // them to run; PinAt decides later which pin the tap is for.
  Kept() = {true, world, keeper};
}

template <class P>
void SetUp(P& pin) {
  pin.originPos = pin.transform().position();
  if (GameObject* c = pin.carrier.get()) pin.carrierOrgPos = c->transform().position();
  if (pin._pinType == pinType::dragger) {
    if (GameObject* e = pin.dragEnd.get())
      pin.moveDirection = Normalized(e->transform().position() - pin.transform().position());
  }
}

template <class P>
void Taps(P& pin) {
  if (pin._pinType != pinType::puller || pin.isPinFreezed) return;
  // One pull per tap, for the pin nearest the finger.
  if (TappedPin() != pin.gameObject()) return;
  LevelRecord().MarkAction();
  pin.PinPulled();
  // The linked pin is pulled directly, not through Taps, so its frozen flag is not asked.
  if (auto* link = pin.linkPin.get()) link->PinPulled();
  if (auto* other = pin.pinToFreez.get()) other->PinFreezTo(pin.freezPinToOrigin);
}

static void StepTowards(GameObject* obj, Vec3 target, float step) {
  Transform& t = obj->transform();
  Vec3 cur = t.position();
  if (cur == target) return;  // at rest: leave the body alone
  t.SetPosition(Vec3::MoveTowards(cur, target, step));
}

template <class P>
void Mover(P& pin) {
  // 25 units a second: at 60 frames a second, about 0.42 units a frame.
  float step = 25.0f * Time().deltaTime;
  GameObject* carrier = pin.carrier.get();
  if (pin._switch) {
    if (GameObject* target = pin.targetPoint.get()) StepTowards(pin.gameObject(), target->transform().position(), step);
    GameObject* carrierTarget = pin.carrierTargetPoint.get();
    if (carrier && carrierTarget) StepTowards(carrier, carrierTarget->transform().position(), step);
  } else {
    StepTowards(pin.gameObject(), pin.originPos, step);
    if (carrier) StepTowards(carrier, pin.carrierOrgPos, step);
  }
}

// A drag begins only with a fresh press on this pin and lasts until release. The position is
// worked out afresh from the press point each frame, not added up, so a finger that overran the
// box must come back by the same amount before the pin moves again.
template <class P>
void Dragger(P& pin, bool hintOnRelease) {
  InputState& in = Input();
  Transform& t = pin.transform();
  if (PointerWentDown()) {
    Vec2 world;
    if (PointerWorld(world) && PinAt(world) == pin.gameObject()) {
      pin.dragStarted = true;
      LevelRecord().MarkAction();
      Vec2 m = in.mousePosition();
      pin.initPos = {m.x, m.y, 0};
      pin.defaultPos = t.position();
    }
  }
  if (in.GetMouseButton(0) && pin.dragStarted) {
    Vec2 m = in.mousePosition();
    GameObject* target = pin.targetPoint.get();
    // The axis is read against the pin's start, not where it is now: a sideways pin
    // that reaches the target's x must not flip to the vertical axis and jump back.
    if (target && target->transform().position().x != pin.originPos.x) {
      // Pixels become world units here: a finger 100 pixels to the right gives -100, times -0.03
      // is 3 units along moveDirection. The vertical case below uses the pin's speed as it stands.
      pin.draggedDistance = pin.initPos.x - m.x;
      pin.speed = -0.03f;
    } else {
      pin.draggedDistance = pin.initPos.y - m.y;
    }
    Vec3 p = pin.defaultPos + pin.moveDirection * (pin.draggedDistance * pin.speed);
    GameObject* orig = pin.dragOrig.get();
    GameObject* end = pin.dragEnd.get();
    if (orig && end) p = ClampToDragBox(p, orig->transform().position(), end->transform().position(), pin.isCrossMove);
    // A pin with a body is placed the same way: the physics service carries the move into it.
    if (!(p == t.position())) t.SetPosition(p);
  }
  if (in.GetMouseButtonUp(0)) {
    if (pin.dragStarted && hintOnRelease) FinishHint();
    pin.dragStarted = false;
  }
}

// The template bodies live in this file, so another pin class needs its own set of these lines or
// it will not link.
template void SetUp<PinPullerBase>(PinPullerBase&);
template void Taps<PinPullerBase>(PinPullerBase&);
template void Mover<PinPullerBase>(PinPullerBase&);
template void Dragger<PinPullerBase>(PinPullerBase&, bool);
template void SetUp<PinPuller>(PinPuller&);
template void Taps<PinPuller>(PinPuller&);
template void Mover<PinPuller>(PinPuller&);
template void Dragger<PinPuller>(PinPuller&, bool);

}  // namespace PinRules
