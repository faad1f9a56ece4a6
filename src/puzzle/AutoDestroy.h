#pragma once
// Removes its object `duration` seconds after it was made (splashes, bubbles).
#include "platform/core/engine.h"

class AutoDestroy : public pf::Component {
 public:
  float duration = 5;

  void Awake() override;
};
