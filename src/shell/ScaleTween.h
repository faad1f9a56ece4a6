#pragma once
// An endless pulse of a button or panel, started once when it first becomes active.
#include "platform/core/engine.h"

class ScaleTween : public pf::Component {
 public:
  float endScale = 1.2f;
  float duration = 1;
  void Start() override;
  // True when the object has no button or its button can be pressed: a disabled button does not pulse.
  static bool MayPulse(pf::GameObject* o);
  static void Pulse(pf::GameObject* o, float endScale, float duration);
};
