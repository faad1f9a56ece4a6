#pragma once
// The fish shown in a level: enemies, bosses and bombs that touch it end the
// level, lava only shows its effect, and the fifth gas particle poisons it.
#include <vector>

#include "platform/core/engine.h"

namespace pf { class SpriteRenderer; class Collider2D; }

class Fish : public pf::Component {
 public:
  std::vector<pf::Ref<pf::SpriteRenderer>> bodies;  // collected when enabled
  pf::Ref<pf::Collider2D> secondaryCollider;        // off until the fish is happy
  pf::Color burnClr{1, 0, 0, 1};
  bool burnStarted = false;
  int hits = 0;

  void OnEnable() override;
  void OnCollisionEnter2D(const pf::Collision2D& c) override;
  void OnParticleCollision(pf::GameObject* other) override;

  void AlphaFish(float val);
  void EnableSecondCollider();
  void Burn();
};
