#include "puzzle/PinPullerType2.h"

#include <algorithm>
#include <cmath>

#include "puzzle/LevelFlow.h"
#include "platform/input/input.h"
#include "platform/input/input_record.h"
#include "puzzle/PinPullerBase.h"

using namespace pf;

PF_REGISTER_COMPONENT(PinPullerType2) {
  t.Field("targetPoint", &PinPullerType2::targetPoint);
  t.Op("PinMover", &PinPullerType2::PinMover);
}

namespace {
// Euler angles as the engine reports them: 0 up to 360. The swing blends these
// numbers, so a swing from 350 to 10 goes the long way round, as designed.
float Angle360(float deg) {
  float a = std::fmod(deg, 360.0f);
  // fmod keeps the sign, so -90 becomes 270; a tiny negative can round up to 360 itself, which the
  // next line folds to 0.
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
Vec3 EulerOf(const GameObject* o) { return {0, 0, Angle360(o->transform().rotation())}; }
}  // namespace

void PinPullerType2::Start() { originAngles = EulerOf(gameObject()); }

void PinPullerType2::Update() {
  if (!LevelState::gameActive) {
    if (!sawPlay_) PinRules::KeepEarlyTap(gameObject());
    return;
  }
  sawPlay_ = true;
  // The whole swing pin is its handle, the hinge included.
  if (PinRules::TappedPin() == gameObject()) {
    pf::LevelRecord().MarkAction();
    pinTriggered = true;
    _switch = !_switch;
    PinRules::FinishHint();
    PinRules::PlayPinSound();
  }
  if (pinTriggered) PinMover();
}

void PinPullerType2::PinMover() {
  Vec3 target = originAngles;
  if (_switch) {
    GameObject* t = targetPoint.get();
    if (!t) return;
    target = EulerOf(t);
  }
  Vec3 cur = EulerOf(gameObject());
  // At a deltaTime of 0.02 the factor is 0.2, so a gap of 90 shrinks to 72; the cap at 1 stops a
  // long frame from overshooting.
  float f = std::min(1.0f, 10.0f * Time().deltaTime);
  Vec3 next = cur + (target - cur) * f;
  if (next.z != cur.z) transform().SetRotation(next.z);
}
