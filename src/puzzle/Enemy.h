#pragma once
// An enemy of a layout: moves (its path tween) while its linked pin is out, and
// is defeated by lava, thorns, a bomb or poison gas.
#include "platform/core/engine.h"

class PinPuller;

class Enemy : public pf::Component {
 public:
  pf::Ref<PinPuller> pinLinked;  // optional: movement only while this pin's _switch is on
  pf::Ref<pf::GameObject> normal;
  pf::Ref<pf::GameObject> sad;
  pf::Color burnClr{1, 0, 0, 1};
  bool normalHitEnabled = false;  // gas kills by hit count instead of by particle distance
  bool burnStarted = false;
  int hits = 0;
  pf::Ref<pf::GameObject> gasObj;  // the particle system that last hit it

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const pf::Collision2D& c) override;
  void OnParticleCollision(pf::GameObject* other) override;

  void Burn();
  void NormalHit();
  void DestroySelf();

 private:
  void ShowDefeated();
  void Defeat();  // stop moving, defeated look, flashing
};
