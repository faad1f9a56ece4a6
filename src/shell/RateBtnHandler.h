#pragma once
// A button that offers rating; it switches itself off once the player has rated.
#include "platform/core/engine.h"

class RateBtnHandler : public pf::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void Disable();
  int token_ = 0;
};
