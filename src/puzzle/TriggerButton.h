#pragma once
// A pressure button: a stone landing on it shows the pressed look and lets
// `bodyToActive` go under physics.
#include "platform/core/engine.h"

namespace pf { class SpriteRenderer; class Rigidbody2D; }

class TriggerButton : public pf::Component {
 public:
  // The pressed look: a sprite (usually a hidden child) whose shape, colours and
  // image the button's own sprite takes once pressed.
  pf::Ref<pf::SpriteRenderer> buttonPressed;
  pf::Ref<pf::Rigidbody2D> bodyToActive;

  void OnCollisionEnter2D(const pf::Collision2D& c) override;
};
