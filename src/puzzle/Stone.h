#pragma once
// A stone: smashes glass (and breaks with it), breaks "Glass wood" and keeps
// going, and is shoved along its own x axis when a pin touches it.
#include "platform/core/engine.h"

namespace pf { class ParticleSystem; class Collider2D; }

class Stone : public pf::Component {
 public:
  float velocityOnHit = 2;
  pf::Ref<pf::ParticleSystem> particles;  // its own break effect, found at level start

  void Start() override;
  void OnCollisionEnter2D(const pf::Collision2D& c) override;
  // Breaks the stone up `time` seconds from now; a stone already breaking ignores it.
  void DestroyMe(int time);
  bool IsBreaking() const { return breaking_; }

  // Shows an object's break effect, takes it out of view and physics, removes it 2 s later.
  static void BreakObject(pf::GameObject* obj, pf::Collider2D* hitCollider);

 private:
  pf::Sequence DestroyMeRoutine(int time);
  bool breaking_ = false;
};
