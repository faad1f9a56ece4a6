/*
 * Spins its object at a steady rate per second whatever the frame rate, and leaves it at its
 * current angle while reduced motion applies.
 */
#include "puzzle/Rotateobject.h"

#include "game/ReducedMotion.h"

using namespace pf;

PF_REGISTER_COMPONENT(Rotateobject) {
  t.Field("speed", &Rotateobject::speed);
  t.Field("direction", &Rotateobject::direction);
}

// A later change of direction takes effect at the next enable.
void Rotateobject::OnEnable() { directionmodifier = direction == Direction::clockwise ? 1 : -1; }

void Rotateobject::Update() {
  if (ReducedMotion::Calms(gameObject())) return;
  transform().SetLocalRotation(transform().localRotation() + speed * static_cast<float>(directionmodifier) * Time().deltaTime);
}
