#pragma once
// A lava drop: water that touches it puts it out, and both drops go.
#include "platform/core/engine.h"

class LavaParticle : public pf::Component {
 public:
  void OnCollisionEnter2D(const pf::Collision2D& c) override;
};
