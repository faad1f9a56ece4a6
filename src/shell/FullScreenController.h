#pragma once
// First run only: leave full screen, and a second later enter it for good.
#include "platform/core/engine.h"

class FullScreenController : public pf::Component {
 public:
  void Awake() override;
  void ShowFullScreen();
};
