#pragma once
// The endless pulse of ScaleTween, starting `delayToStart` seconds after the object first becomes active.
#include "platform/core/engine.h"

class ScaleTweenDelay : public pf::Component {
 public:
  float endScale = 1.2f;
  float duration = 1;
  float delayToStart = 1;
  void Start() override;
};
