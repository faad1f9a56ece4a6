#pragma once
// A region that swallows the lava drops entering it.
#include "platform/core/engine.h"

namespace pf { class Collider2D; }

class LavaDestroyer : public pf::Component {
 public:
  void OnTriggerEnter2D(pf::Collider2D* other) override;
};
