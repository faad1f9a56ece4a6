#pragma once
// A liquid drop that can be water, lava or gas: water touching lava turns to
// gas, gas floats up, and every drop shrinks away over its life.
#include <vector>

#include "platform/core/engine.h"

namespace pf { class Rigidbody2D; }

enum class STATES { WATER = 0, GAS = 1, LAVA = 2, NONE = 3 };

class DynamicParticle : public pf::Component {
 public:
  STATES currentState = STATES::NONE;
  std::vector<pf::Ref<pf::GameObject>> particleImages;  // by state: WATER, GAS, LAVA
  pf::Ref<pf::GameObject> currentImage;
  float GAS_FLOATABILITY = 7.0f;
  float particleLifeTime = 3.0f;  // seconds from the last state change to nothing
  double startTime = 0;

  void Awake() override;
  void Update() override;
  void OnCollisionEnter2D(const pf::Collision2D& c) override;

  void SetState(STATES newState);

 private:
  pf::Rigidbody2D* Body();
  pf::Ref<pf::Rigidbody2D> body_;  // looked up once: a level has hundreds of drops
  float bodyScale_ = 0;             // the drop's own scale (its collider's); 0: not set yet
};
