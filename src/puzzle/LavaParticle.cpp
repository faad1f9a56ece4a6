/*
 * Reacts when lava touches the water layer: an effect at the water drop, delayed removal of both,
 * and a sound.
 */
#include "puzzle/LavaParticle.h"

#include "puzzle/LevelFlow.h"
#include "platform/core/layers.h"
#include "platform/physics/particles.h"
#include "services/SoundManager.h"

using namespace pf;

PF_REGISTER_COMPONENT(LavaParticle) {}

void LavaParticle::OnCollisionEnter2D(const Collision2D& c) {
  GameObject* other = c.otherObject;
  if (!other || other->layer() != layers::kWater) return;
  if (LevelFlow* gm = LevelFlow::Current())
    if (GameObject* fx = gm->Effect(LevelEffect::LavaWaterContact)) ParticleSystem::PlayAt(fx, other->transform().position());
  // Both drops last one more second, so this lava can still meet other water and take it along.
  pf::Destroy(gameObject(), 1.0f);
  pf::Destroy(other, 1.0f);
  // A burst of contacts makes one hiss, not a stutter of restarts.
  if (SoundManager* s = SoundManager::obj)
    if (!s->IsSource2Playing()) s->PlaySource2Clip(1, 0);
}
