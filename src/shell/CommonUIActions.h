#pragma once
// Shared base of the interface pages: actions any page's buttons may call.
#include "platform/core/engine.h"

class CommonUIActions : public pf::Component {
 public:
  // The more-games link lives with the advertising director; pages keep the button inert.
  void ShowMoreGames() {}
};
