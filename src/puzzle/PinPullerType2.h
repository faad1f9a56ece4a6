#pragma once
// A hinged pin: a tap swings it between its start rotation and the rotation of
// its target point.
#include "platform/core/engine.h"

class PinPullerType2 : public pf::Component {
 public:
  pf::Ref<pf::GameObject> targetPoint;  // its rotation is the swung-out rotation
  pf::Vec3 originAngles;                // Euler angles in degrees at level start
  bool pinTriggered = false;
  bool _switch = false;

  void Start() override;
  void Update() override;
  void PinMover();
 private:
  bool sawPlay_ = false;  // taps before the first frame of play are kept for it
};
