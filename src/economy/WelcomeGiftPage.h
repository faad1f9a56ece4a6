#pragma once
// The welcome gift: a new player gets it once, at the end of the first level (nothing may cover
// that level), through the pop-up arbiter. Its claim goes to the reward entry point, which pays
// nothing.
#include "platform/core/engine.h"

namespace pf { class Button; class Text; }

class WelcomeGiftPage : public pf::Component {
 public:
  static WelcomeGiftPage* instance;

  pf::Ref<pf::GameObject> Page;  // the cover shown and hidden; PopUp is the panel in it
  pf::Ref<pf::GameObject> PopUp;
  pf::Ref<pf::Button> ClaimBtn;
  pf::Ref<pf::Text> Desc;

  static const char* const kGivenKey;  // set once the gift has been shown

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Open();
  void claimBtnClick();
  void Close();
  bool IsOpen() const;
};
