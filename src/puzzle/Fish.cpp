/*
 * Decides which contacts cost the player the level and shows the fish burning. OnEnable gathers
 * the sprites that AlphaFish and Burn later work on, so it has to run before them. Collisions and
 * gas hits both report to the LevelFlow controller, and burnStarted, set by the callers of Burn,
 * keeps the flashing from being started twice.
 */
#include "puzzle/Fish.h"

#include "puzzle/LevelFlow.h"
#include "platform/core/layers.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "puzzle/WaterTrigger.h"

using namespace pf;

PF_REGISTER_COMPONENT(Fish) {
  t.Field("secondaryCollider", &Fish::secondaryCollider);
  t.Field("burnClr", &Fish::burnClr);
  t.Op("AlphaFish", &Fish::AlphaFish);
  t.Op("EnableSecondCollider", &Fish::EnableSecondCollider);
  t.Op("Burn", &Fish::Burn);
}

namespace {
constexpr int kPoisonHits = 5;

void PlayEffect(GameObject* fx, GameObject* at) {
  if (fx) ParticleSystem::PlayAt(fx, at->transform().position());
}
}  // namespace

void Fish::OnEnable() {
  StopTweens(gameObject(), false, kTweenTransform);
  bodies.clear();
  for (SpriteRenderer* s : gameObject()->GetComponentsInChildren<SpriteRenderer>()) bodies.push_back(s);
  if (Collider2D* c = secondaryCollider.get()) c->SetEnabled(false);
}

void Fish::AlphaFish(float val) {
  for (auto& r : bodies)
    if (SpriteRenderer* s = r.get()) s->color.a = val;
}

void Fish::EnableSecondCollider() {
  if (Collider2D* c = secondaryCollider.get()) c->SetEnabled(true);
}

void Fish::Burn() {
  if (burnStarted) return;
  for (auto& r : bodies)
    if (SpriteRenderer* s = r.get())
      PlayTween(SpriteColorTo(s, burnClr, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::PingPong));
}

void Fish::OnCollisionEnter2D(const Collision2D& c) {
  // Collisions count only during active play, whereas gas hits below are counted at any time.
  if (!LevelState::gameActive) return;
  GameObject* other = c.otherObject;
  LevelFlow* gm = LevelFlow::Current();
  if (!other || !gm) return;
  if (other->layer() == layers::kLava) {
    // Lava here is only a sight; it fails the level through the goal.
    PlayEffect(gm->Effect(LevelEffect::Lava), other);
    return;
  }
  const std::string& n = other->name;
  // The names are searched for a part, so "Boss 2" matches as well as "Boss".
  if (other->CompareTag("Enemy") || n.find("Octo") != std::string::npos || n.find("Boss") != std::string::npos) {
    PlayEffect(gm->Effect(LevelEffect::Lava), other);
    gm->LevelFail();
    return;
  }
  if (other->CompareTag("Bomb")) {
    pf::Destroy(other, 1.0f);
    pf::Destroy(gameObject(), 1.0f);
    StopTweens(gameObject(), false);
    Burn();
    PlayEffect(gm->Effect(LevelEffect::Blast), other);
    // Set after Burn, which does nothing once the flag is on.
    burnStarted = true;
    gm->LevelFail();
  }
}

// Hits 1 to 4 only count. The fifth fails the level if there is no verdict yet and starts the
// flashing; from the sixth on, burnStarted keeps both from happening again.
void Fish::OnParticleCollision(GameObject*) {
  ++hits;
  if (hits < kPoisonHits) return;
  // A level already won (or lost another way) keeps its verdict: the gas only counts.
  if (WaterTrigger::isSuccess) return;
  if (!burnStarted) {
    LevelFlow* gm = LevelFlow::Current();
    if (gm && LevelState::verdict == LevelState::Verdict::None) {
      gm->LevelFail();
      // Reached only when this hit decided the level, so the sad mood never replaces that of an
      // earlier verdict.
      gm->MakeFishVerySad();
    }
  }
  Burn();
  burnStarted = true;
}
