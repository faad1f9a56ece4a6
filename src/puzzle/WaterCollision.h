#pragma once
// Lets particles that report collisions (the poison gas) destroy the water drop
// carrying this.
#include "platform/core/engine.h"

class WaterCollision : public pf::Component {
 public:
  void OnParticleCollision(pf::GameObject* other) override;
};
