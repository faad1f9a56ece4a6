#pragma once
// A decoration that glides along x to `endVal` and back, for ever.
#include "platform/core/engine.h"

class PingPongMove : public pf::Component {
 public:
  float endVal = 0;    // world x of the far end
  float duration = 1;  // seconds per leg

  void Start() override;
};
