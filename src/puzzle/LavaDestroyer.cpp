/*
 * Removes lava drops that enter its trigger, playing the lava and water contact effect where each
 * one was.
 */
#include "puzzle/LavaDestroyer.h"

#include "puzzle/LevelFlow.h"
#include "platform/core/layers.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"

using namespace pf;

PF_REGISTER_COMPONENT(LavaDestroyer) {}

void LavaDestroyer::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* drop = other->gameObject();
  // Water, gas and anything else off the lava layer passes through untouched.
  if (drop->layer() != layers::kLava) return;
  if (LevelFlow* gm = LevelFlow::Current())
    if (GameObject* fx = gm->Effect(LevelEffect::LavaWaterContact)) ParticleSystem::PlayAt(fx, drop->transform().position());
  pf::Destroy(drop);
}
