#include "puzzle/EnemyTrigger.h"

#include "puzzle/LevelFlow.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "puzzle/WaterTrigger.h"

using namespace pf;

PF_REGISTER_COMPONENT(EnemyTrigger) {}

void EnemyTrigger::OnTriggerEnter2D(Collider2D* other) {
  if (!other) return;
  GameObject* o = other->gameObject();
  if (o->name.find("Boss") == std::string::npos) return;
  LevelFlow* gm = LevelFlow::Current();
  if (!gm) return;
  if (GameObject* fx = gm->Effect(LevelEffect::Lava)) ParticleSystem::PlayAt(fx, o->transform().position());
  // A boss body has several colliders; the level is failed once, and a won level stays won.
  if (!WaterTrigger::LevelJudged()) gm->LevelFail();
}
