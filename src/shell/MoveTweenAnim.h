#pragma once
// Slides an element in from one side every time it is enabled; the mode names the side it comes from.
#include "platform/core/engine.h"
#include "platform/time/tween.h"

class MoveTweenAnim : public pf::Component {
 public:
  enum class eMOVE_MODE { Up = 0, Down = 1, Left = 2, Right = 3 };
  eMOVE_MODE _moveMode = eMOVE_MODE::Up;
  float moveTime = 0.5f;
  float moveDelay = 0;
  float defaultValue = 1000;
  pf::Ease tweenType = pf::Ease::Spring;
  pf::Vec3 _InitialPosition{0, 0, 0};
  void OnEnable() override;
};
