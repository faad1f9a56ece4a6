#pragma once
// The player's pin: a tap slides it to its target point and back (type
// puller), or the finger drags it inside a box (type dragger). It waits for
// play to run, closes the tutorial hint and plays the pin sound when pulled.
#include "platform/core/engine.h"
#include "puzzle/PinPullerBase.h"

class PinPuller : public pf::Component {
 public:
  // Designer fields
  pinType _pinType = pinType::puller;
  pf::Ref<pf::GameObject> targetPoint;
  pf::Ref<pf::GameObject> carrier;
  pf::Ref<pf::GameObject> carrierTargetPoint;
  pf::Ref<PinPuller> linkPin;
  pf::Ref<PinPuller> pinToFreez;
  bool freezPinToOrigin = false;
  bool isPinFreezed = false;
  pf::Ref<pf::GameObject> dragOrig;
  pf::Ref<pf::GameObject> dragEnd;
  bool isCrossMove = false;
  bool _switch = false;
  bool pinTriggered = false;

  // Run time
  pf::Vec3 originPos;
  pf::Vec3 carrierOrgPos;
  pf::Vec3 moveDirection;
  bool dragStarted = false;
  pf::Vec3 initPos;  // pointer pixels
  pf::Vec3 defaultPos;
  float draggedDistance = 0;
  float speed = 0.03f;  // world units per pointer pixel

  void Start() override;
  void Update() override;

  void PinPulled();
  void PinFreezTo(bool toOrigin);
  void PinMover();
  void PindDragger();
 private:
  bool sawPlay_ = false;  // taps before the first frame of play are kept for it
};
