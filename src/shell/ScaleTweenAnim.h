#pragma once
// Pops an element in from nothing every time it is enabled (x and y grow, z stays).
#include "platform/core/engine.h"
#include "platform/time/tween.h"

class ScaleTweenAnim : public pf::Component {
 public:
  float AnimTime = 0.5f;
  float AnimDelay = 0;
  pf::Vec3 DefaultScaleValue{1, 1, 1};
  pf::Ease tweenType = pf::Ease::Spring;
  bool IsAnimOncePerSceneActive = false;
  int Animcount = 0;
  void OnEnable() override;
};
