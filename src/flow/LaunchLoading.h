#pragma once
// The plain loading screen: fills its bar over five seconds, then opens the level scene once.
#include "platform/core/engine.h"

namespace pf { class Image; }

class LaunchLoading : public pf::Component {
 public:
  pf::Ref<pf::Image> loadingBar;
  bool stopLoading = false;

  void Awake() override;
  void Update() override;
  void OpenToSetLevel();
};
