#pragma once
// A pin that sends a separate object along a path of points: a tap starts it
// forward, the next tap sends it back. The arrow keys walk it too.
#include <vector>

#include "platform/core/engine.h"

class PinPathMover : public pf::Component {
 public:
  // Designer fields
  std::vector<pf::Ref<pf::GameObject>> pathPoints;  // in path order
  pf::Ref<pf::GameObject> pathMoveObj;
  bool pathOrientation = false;  // turn the object to face where it goes

  // Run time
  std::vector<pf::Vec3> path;  // world positions of pathPoints at level start
  pf::Vec3 dirr;
  int myPathIndex = 0;
  float speed = 0.2f;  // world units per frame, not per second
  bool pinTriggered = false;
  bool _switch = false;

  void Start() override;
  void Update() override;

  void PinPulled();
  void MoveForward();
  void MoveBackwards();

 private:
  // One frame of travel towards path[myPathIndex]; `facingOffset` is added to the heading.
  void Step(int indexStep, float facingOffset);
  bool sawPlay_ = false;  // taps before the first frame of play are kept for it
};
