#pragma once
// A region that fails the level when a boss enters it.
#include "platform/core/engine.h"

namespace pf { class Collider2D; }

class EnemyTrigger : public pf::Component {
 public:
  void OnTriggerEnter2D(pf::Collider2D* other) override;
};
