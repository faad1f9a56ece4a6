#pragma once
// Fills a block of smart drops (DynamicParticle) in one state when the level
// starts; these drops do not shrink away during a level.
#include "platform/core/engine.h"
#include "puzzle/DynamicParticle.h"

class ParticleGenerator : public pf::Component {
 public:
  STATES particlesState = STATES::WATER;
  int rows = 0;
  int columns = 0;

  void Start() override;
};
