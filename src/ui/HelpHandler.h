#pragma once
// Tutorial hints of the level scene: a few early levels open with a hint that stays until the
// player pulls a pin; then its flag is stored and the hint never comes back.
#include <vector>

#include "platform/core/engine.h"

class HelpHandler : public pf::Component {
 public:
  std::vector<pf::Ref<pf::GameObject>> helps;  // the hints, in order

  // The handler of the loaded level scene; null when none (pins test it).
  static HelpHandler* Instance;

  void Awake() override;
  void OnDestroy() override;
  // At level start: every hint off, then the one due for the current level on.
  void ShowHelps();
  // A pin was pulled (or the hint dismissed): every hint on screen is marked seen and hidden.
  void FinishHelp();
};
