#pragma once
// A bomb: two bombs meeting blow up together; lava touching a bomb is swallowed.
// What a bomb does to the fish and enemies is theirs to decide.
#include "platform/core/engine.h"

class Bomb : public pf::Component {
 public:
  bool selfBlastEnable = true;

  void OnCollisionEnter2D(const pf::Collision2D& c) override;
  bool IsExploding() const { return exploding_; }

 private:
  bool exploding_ = false;
};
