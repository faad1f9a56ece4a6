#pragma once
// A decoration that starts turning `beginDelay` seconds after it appears and never stops.
#include "platform/core/engine.h"

class Rotator : public pf::Component {
 public:
  float rotationSpeed = 1;
  bool gameDepended = false;  // set: this one stands still
  pf::Vec3 Axis{0, 0, 1};     // weight per local axis; only z shows in 2D
  float beginDelay = 0;
  float delay = 0;
  bool _enabled = false;

  void Update() override;
};
