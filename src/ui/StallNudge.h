#pragma once
// A level that can no longer be won must not sit there silently. When the player has
// acted and nothing in the level has moved for a few seconds without a verdict, the
// "Try again?" prompt with its RETRY appears. It is a nudge, not a loss: a remaining
// pin may still help, and the prompt goes away as soon as anything moves again.
#include <vector>

#include "platform/core/engine.h"

class StallNudge : public pf::Component {
 public:
  // Designer fields
  pf::Ref<pf::GameObject> prompt;  // shown while the level stands still
  float stillSeconds = 4.0f;       // how long nothing may move before the prompt
  float moveTolerance = 0.05f;     // world units a solid body, or the liquid on average, may creep between two looks

  // Run time
  float stillFor = 0;
  bool playerActed = false;

  void Start() override;
  void Update() override;

 private:
  struct Body {
    pf::Vec2 position;
    bool drop;
  };
  // Every body in the level at the last look, in scene order.
  std::vector<Body> lastPositions_;
  float sinceLook_ = 0;
  bool Moved();
  void ShowPrompt(bool on);
};
