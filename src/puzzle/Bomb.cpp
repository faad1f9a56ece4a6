/*
 * Handles a bomb's contacts: meeting another bomb gives both a one-second fuse and plays a blast
 * at the other's position, while lava is removed at once.
 */
#include "puzzle/Bomb.h"

#include "puzzle/LevelFlow.h"
#include "platform/core/layers.h"
#include "platform/physics/particles.h"

using namespace pf;

PF_REGISTER_COMPONENT(Bomb) { t.Field("selfBlastEnable", &Bomb::selfBlastEnable); }

void Bomb::OnCollisionEnter2D(const Collision2D& c) {
  GameObject* other = c.otherObject;
  if (!other) return;
  // The pair goes off once: bounces during the fuse second make no further blasts.
  if (other->CompareTag("Bomb") && selfBlastEnable && !exploding_) {
    exploding_ = true;
    pf::Destroy(other, 1.0f);
    pf::Destroy(gameObject(), 1.0f);
    if (LevelFlow* gm = LevelFlow::Current())
      if (GameObject* fx = gm->Effect(LevelEffect::Blast)) ParticleSystem::PlayAt(fx, other->transform().position());
  }
  // Tested apart from the bomb case, so lava goes whatever selfBlastEnable or exploding_ says.
  if (other->layer() == layers::kLava) pf::Destroy(other);
}
