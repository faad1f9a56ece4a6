#pragma once
// The player's pin: a tap slides it to its target point and back (type
// puller), or the finger drags it inside a box (type dragger). It waits for
// play to run, closes the tutorial hint and plays the pin sound when pulled.
#include "platform/core/engine.h"
#include "puzzle/PinPullerBase.h"

class PinPuller : public PinFieldSet<PinPuller> {
 public:
  void Start() override;
  void Update() override;

  void PinPulled();
  void PinFreezTo(bool toOrigin);
  void PinMover();
  void PindDragger();
 private:
  bool sawPlay_ = false;  // taps before the first frame of play are kept for it
};
