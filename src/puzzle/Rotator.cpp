#include "puzzle/Rotator.h"

#include "game/ReducedMotion.h"

using namespace pf;

PF_REGISTER_COMPONENT(Rotator) {
  t.Field("rotationSpeed", &Rotator::rotationSpeed);
  t.Field("gameDepended", &Rotator::gameDepended);
  t.Field("Axis", &Rotator::Axis);
  t.Field("beginDelay", &Rotator::beginDelay);
}

void Rotator::Update() {
  if (gameDepended || ReducedMotion::Calms(gameObject())) return;
  float dt = Time().deltaTime;
  delay += dt;
  if (delay >= beginDelay) _enabled = true;
  // A flat scene turns only about z; x and y weights have nothing to show.
  if (_enabled) transform().SetLocalRotation(transform().localRotation() + Axis.z * rotationSpeed * 50 * dt);
}
