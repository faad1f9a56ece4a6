#include "puzzle/PinPullerBase.h"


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

float ClampUnordered(float v, float min, float max) {
  if (v < min) return min;
  if (v > max) return max;
  return v;
}

Vec3 ClampToDragBox(Vec3 p, Vec3 orig, Vec3 end, bool isCrossMove) {
  p.x = ClampUnordered(p.x, orig.x, end.x);
  p.y = isCrossMove ? ClampUnordered(p.y, orig.y, end.y) : ClampUnordered(p.y, end.y, orig.y);
  return p;
}

Vec3 Normalized(Vec3 v) {
  float l = v.Length();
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
  if (!PointerWentDown() || pin._pinType != pinType::puller || pin.isPinFreezed) return;
  // Every qualifying hit counts: a pin whose own colliders overlap at the point is pulled twice.
  for (Collider2D* c : AllAtPointer()) {
    if (!IsOwnPinCollider(c, pin.gameObject())) continue;
    LevelRecord().MarkAction();
    pin.PinPulled();
    if (auto* link = pin.linkPin.get()) link->PinPulled();
    if (auto* other = pin.pinToFreez.get()) other->PinFreezTo(pin.freezPinToOrigin);
  }
}

static void StepTowards(GameObject* obj, Vec3 target, float step) {
  Transform& t = obj->transform();
  Vec3 cur = t.position();
  if (cur == target) return;  // at rest: leave the body alone
  t.SetPosition(Vec3::MoveTowards(cur, target, step));
}

template <class P>
void Mover(P& pin) {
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

template <class P>
void Dragger(P& pin, bool hintOnRelease) {
  InputState& in = Input();
  Transform& t = pin.transform();
  if (PointerWentDown()) {
    if (IsOwnPinCollider(FirstAtPointer(), pin.gameObject())) {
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

template void SetUp<PinPullerBase>(PinPullerBase&);
template void Taps<PinPullerBase>(PinPullerBase&);
template void Mover<PinPullerBase>(PinPullerBase&);
template void Dragger<PinPullerBase>(PinPullerBase&, bool);
template void SetUp<PinPuller>(PinPuller&);
template void Taps<PinPuller>(PinPuller&);
template void Mover<PinPuller>(PinPuller&);
template void Dragger<PinPuller>(PinPuller&, bool);

}  // namespace PinRules
