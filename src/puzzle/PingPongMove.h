#pragma once
// A decoration that glides along x to `endVal` and back, for ever; it rests where it started
// while the reduced-motion setting is on.
#include "platform/core/engine.h"

class PingPongMove : public pf::Component {
 public:
  float endVal = 0;    // world x of the far end
  float duration = 1;  // seconds per leg

  void Start() override;
  void Update() override;

 private:
  void Glide();
  bool gliding_ = false;
  float startX_ = 0;
};
