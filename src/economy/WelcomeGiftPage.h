#pragma once
// The welcome gift of the loading flow. Its claim goes to the reward entry point, which pays
// nothing, and closing it restarts the countdown to the first real scene.
#include "platform/core/engine.h"

namespace pf { class Button; class Text; }

class WelcomeGiftPage : public pf::Component {
 public:
  static WelcomeGiftPage* instance;

  pf::Ref<pf::GameObject> Page;  // the cover shown and hidden; PopUp is the panel in it
  pf::Ref<pf::GameObject> PopUp;
  pf::Ref<pf::Button> ClaimBtn;
  pf::Ref<pf::Text> Desc;

  void Awake() override;
  void OnDestroy() override;

  void Open();
  void claimBtnClick();
  void Close();
  bool IsOpen() const;
};
