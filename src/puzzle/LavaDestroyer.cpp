#include "puzzle/LavaDestroyer.h"

#include "flow/GameManager.h"
#include "platform/core/layers.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"

using namespace pf;

PF_REGISTER_COMPONENT(LavaDestroyer) {}

void LavaDestroyer::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* drop = other->gameObject();
  if (drop->layer() != layers::kLava) return;
  if (GameManager* gm = GameManager::Instance)
    if (GameObject* fx = gm->lavaWaterContactEffect.get()) ParticleSystem::PlayAt(fx, drop->transform().position());
  pf::Destroy(drop);
}
