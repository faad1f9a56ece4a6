/*
 * Turns contacts and gas hits into an enemy's defeat. Lava, thorns and bombs come in through
 * OnCollisionEnter2D, which schedules the removal with a delayed Destroy. Gas comes in through
 * OnParticleCollision, which goes by particle distance or by hit count and leaves the removal to
 * DestroySelf a second later. Both ways pass through Defeat, and burnStarted records that it has
 * run, so repeated hits add no second flashing.
 */
#include "puzzle/Enemy.h"

#include <vector>

#include "puzzle/LevelFlow.h"
#include "platform/core/layers.h"
#include "platform/render/object_tweens.h"
#include "platform/physics/particles.h"
#include "platform/render/render.h"
#include "platform/time/tween.h"
#include "puzzle/GasPoison.h"
#include "puzzle/PinPuller.h"

using namespace pf;

PF_REGISTER_COMPONENT(Enemy) {
  t.Field("pinLinked", &Enemy::pinLinked);
  t.Field("normal", &Enemy::normal);
  t.Field("sad", &Enemy::sad);
  t.Field("burnClr", &Enemy::burnClr);
  t.Field("normalHitEnabled", &Enemy::normalHitEnabled);
  t.Op("Burn", &Enemy::Burn);
  t.Op("NormalHit", &Enemy::NormalHit);
  t.Op("DestroySelf", &Enemy::DestroySelf);
}

namespace {
constexpr float kGasReach = 4.0f;  // a particle this close to the contact point is the one that hit
constexpr int kNormalHitsToKill = 3;

void PlayEffect(GameObject* fx, GameObject* at) {
  if (fx) ParticleSystem::PlayAt(fx, at->transform().position());
}
}  // namespace

void Enemy::Start() {
  if (GameObject* n = normal.get()) n->SetActive(true);
  if (GameObject* s = sad.get()) s->SetActive(false);
}

// With no linked pin the path tween is left alone; while the level is paused it keeps the state it
// last had.
void Enemy::Update() {
  if (LevelState::isPause) return;
  PinPuller* pin = pinLinked.get();
  if (!pin) return;
  uint64_t key = gameObject()->Key();
  if (pin->_switch) Tweens().Resume(key, kTweenTransform);
  else Tweens().Pause(key, kTweenTransform);
}

void Enemy::ShowDefeated() {
  if (GameObject* n = normal.get()) n->SetActive(false);
  if (GameObject* s = sad.get()) s->SetActive(true);
}

void Enemy::Defeat() {
  StopTweens(gameObject(), false);
  // The defeated look goes on first: the flashing is applied to its sprites.
  ShowDefeated();
  // Burn returns early once burnStarted is set, so the flag goes on only after it; set first,
  // nothing would flash.
  Burn();
  burnStarted = true;
}

void Enemy::Burn() {
  if (burnStarted) return;
  GameObject* s = sad.get();
  if (!s) return;
  for (SpriteRenderer* r : s->GetComponentsInChildren<SpriteRenderer>())
    PlayTween(SpriteColorTo(r, burnClr, 1.0f).SetEase(Ease::Linear).SetLoops(-1, LoopType::PingPong));
}

void Enemy::OnCollisionEnter2D(const Collision2D& c) {
  GameObject* other = c.otherObject;
  if (!other) return;
  LevelFlow* gm = LevelFlow::Current();
  if (other->layer() == layers::kLava) {
    if (gm) PlayEffect(gm->Effect(LevelEffect::Lava), other);
    pf::Destroy(other);
    pf::Destroy(gameObject(), 4.0f);
    Defeat();
  }
  if (other->CompareTag("Thorn")) {
    if (gm) PlayEffect(gm->Effect(LevelEffect::Lava), other);
    pf::Destroy(gameObject(), 4.0f);
    Defeat();
  }
  if (other->CompareTag("Bomb")) {
    pf::Destroy(other, 1.0f);
    pf::Destroy(gameObject(), 1.0f);
    if (gm) PlayEffect(gm->Effect(LevelEffect::Blast), other);
    Defeat();
  }
}

void Enemy::OnParticleCollision(GameObject* other) {
  if (!other) return;
  gasObj = other;
  if (normalHitEnabled) {
    NormalHit();
    return;
  }
  ParticleSystem* ps = other->GetComponent<ParticleSystem>();
  if (!ps) return;
  std::vector<ParticleCollisionEvent> events;
  GetCollisionEvents(ps, gameObject(), events);
  std::vector<Particle> buffer;
  buffer.reserve(static_cast<size_t>(ps->maxParticles > 0 ? ps->maxParticles : 0));
  for (const ParticleCollisionEvent& e : events) {
    if (e.intersection == Vec3{}) continue;
    int n = ps->GetParticles(buffer);
    for (int i = 0; i < n; ++i) {
      Particle& p = buffer[static_cast<size_t>(i)];
      // Takes the first particle within reach, not the nearest; the break below limits each event
      // to one particle.
      if (Vec3::Distance(p.position, e.intersection) >= kGasReach) continue;
      p.remainingLifetime = -1;  // the particle that hit is used up
      buffer.resize(static_cast<size_t>(n));
      // Without this write-back the spent lifetime would stay in the local buffer.
      ps->SetParticles(buffer);
      ++hits;
      // Read before Defeat, which sets the flag; read after it, DestroySelf would never be
      // scheduled.
      bool first = !burnStarted;
      Defeat();
      if (first) Invoke("DestroySelf", 1.0, [this] { DestroySelf(); });
      break;
    }
  }
}

// Hits 1 and 2 only count, the third defeats the enemy, and a fourth finds burnStarted set and
// schedules nothing more.
void Enemy::NormalHit() {
  ++hits;
  if (hits < kNormalHitsToKill) return;
  bool first = !burnStarted;
  Defeat();
  if (first) Invoke("DestroySelf", 1.0, [this] { DestroySelf(); });
}

// Also ends the gas that last hit the enemy: DestroyGradually waits a second, then removes it. The
// lava, thorn and bomb cases use a plain delayed Destroy and leave the gas running.
void Enemy::DestroySelf() {
  if (GameObject* g = gasObj.get())
    if (GasPoison* gp = g->GetComponent<GasPoison>()) gp->StartSequence(gp->DestroyGradually(), "DestroyGradually");
  pf::Destroy(gameObject());
}
