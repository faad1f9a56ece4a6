/*
 * A hit by an object tagged "Stone" makes the plank's body dynamic, then has the stone break up
 * two seconds later.
 */
#include "puzzle/Wood.h"

#include "platform/physics/physics.h"
#include "puzzle/Stone.h"

using namespace pf;

PF_REGISTER_COMPONENT(Wood) {}

void Wood::OnCollisionEnter2D(const Collision2D& c) {
  GameObject* other = c.otherObject;
  if (!other || !other->CompareTag("Stone")) return;
  if (Rigidbody2D* rb = GetComponent<Rigidbody2D>()) rb->SetBodyType(RigidbodyType2D::Dynamic);
  if (Stone* s = other->GetComponent<Stone>()) s->DestroyMe(2);
}
