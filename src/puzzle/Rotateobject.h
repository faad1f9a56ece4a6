#pragma once
// A decoration turning steadily about z; the direction is taken each time it is enabled.
#include "platform/core/engine.h"

class Rotateobject : public pf::Component {
 public:
  enum class Direction { clockwise = 0, anticlockwise = 1 };
  float speed = 5;  // degrees per second
  Direction direction = Direction::clockwise;
  int directionmodifier = 1;

  void OnEnable() override;
  void Update() override;
};
