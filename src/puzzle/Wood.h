#pragma once
// A plank held in place (kinematic body) until a stone lands on it.
#include "platform/core/engine.h"

class Wood : public pf::Component {
 public:
  void OnCollisionEnter2D(const pf::Collision2D& c) override;
};
