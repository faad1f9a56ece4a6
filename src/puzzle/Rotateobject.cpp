/*
 * Adds speed times deltaTime to the local rotation each frame; the sign is fixed in OnEnable, so a
 * later change of direction waits for the next enable.
 */
#include "puzzle/Rotateobject.h"

using namespace pf;

PF_REGISTER_COMPONENT(Rotateobject) {
  t.Field("speed", &Rotateobject::speed);
  t.Field("direction", &Rotateobject::direction);
}

void Rotateobject::OnEnable() { directionmodifier = direction == Direction::clockwise ? 1 : -1; }

void Rotateobject::Update() {
  transform().SetLocalRotation(transform().localRotation() + speed * static_cast<float>(directionmodifier) * Time().deltaTime);
}
