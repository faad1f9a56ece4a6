#pragma once
// The poison gas particle system of a level. Its particles do the harm (to the
// fish, enemies and water drops); this component holds the fish still and
// removes the gas once it has killed an enemy.
#include "platform/core/engine.h"

class GasPoison : public pf::Component {
 public:
  bool freezeFish = true;

  void Start() override;
  pf::Sequence DestroyGradually();
};
