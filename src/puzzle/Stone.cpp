/*
 * Each collision is sorted by what the stone touched: a "Glass" object breaks and starts the
 * stone's own timed break-up, an object with "Glass wood" in its name breaks alone, and a "Pin"
 * sets the stone's velocity. The break-up runs as a sequence behind breaking_, so the first
 * DestroyMe call fixes the moment.
 */
#include "puzzle/Stone.h"

#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(Stone) {
  t.Field("velocityOnHit", &Stone::velocityOnHit);
  t.Op("DestroyMe", &Stone::DestroyMe);
}

namespace {
// The second look, at the attached body's object, catches a collider on an untagged child of a
// tagged body.
bool TaggedOnObjectOrBody(const Collision2D& c, const char* tag) {
  if (c.otherObject && c.otherObject->CompareTag(tag)) return true;
  if (c.otherCollider)
    if (Rigidbody2D* rb = c.otherCollider->attachedRigidbody()) return rb->gameObject()->CompareTag(tag);
  return false;
}
}  // namespace

void Stone::Start() { particles = gameObject()->GetComponentInChildren<ParticleSystem>(); }

void Stone::BreakObject(GameObject* obj, Collider2D* hitCollider) {
  if (!obj) return;
  if (ParticleSystem* ps = obj->GetComponentInChildren<ParticleSystem>()) ps->Play();
  if (SpriteRenderer* r = obj->GetComponent<SpriteRenderer>()) r->SetEnabled(false);
  if (hitCollider) hitCollider->SetEnabled(false);
  pf::Destroy(obj, 2.0f);
}

void Stone::OnCollisionEnter2D(const Collision2D& c) {
  GameObject* other = c.otherObject;
  if (!other) return;
  if (other->CompareTag("Glass")) {
    BreakObject(other, c.otherCollider);
    DestroyMe(1);
  }
  if (other->name.find("Glass wood") != std::string::npos) BreakObject(other, c.otherCollider);
  if (TaggedOnObjectOrBody(c, "Pin"))
    if (Rigidbody2D* rb = GetComponent<Rigidbody2D>()) rb->SetVelocity(transform().right() * velocityOnHit);
}

void Stone::DestroyMe(int time) {
  if (breaking_) return;
  breaking_ = true;
  StartSequence(DestroyMeRoutine(time), "DestroyMe");
}

Sequence Stone::DestroyMeRoutine(int time) {
  // DestroyMe(1), as glass asks, plays the effect at 0.75 s and removes the stone at 1 s.
  co_await Wait(time - 0.25);
  // The effect is left in the world where the stone broke, so it outlives the stone.
  if (ParticleSystem* ps = particles.get()) {
    ps->transform().SetParent(nullptr, true);
    ps->Play();
  }
  co_await Wait(0.25);
  // Once detached, the effect no longer goes with the stone, so it gets its own removal.
  if (ParticleSystem* ps = particles.get()) pf::Destroy(ps->gameObject(), 1.5f);
  pf::Destroy(gameObject());
}
