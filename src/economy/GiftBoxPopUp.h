#pragma once
// The gift box after a listed completed level: a reward video opens it, and the coins-added
// pop-up then offers an amount drawn from the configured list.
#include "platform/core/engine.h"

class GiftBoxPopUp : public pf::Component {
 public:
  static GiftBoxPopUp* instance;

  pf::Ref<pf::GameObject> Page;  // the cover shown and hidden; PopUp is the panel in it
  pf::Ref<pf::GameObject> PopUp, ContinueBtn, NoThanksBtn;

  void Awake() override;
  void OnDestroy() override;

  void Open();
  // The director's opener: false when there is nothing to give (no amounts configured).
  bool TryOpen();
  void ContinueBtnClick();
  void NoThanksBtnClick();
  void Close();
  bool IsOpen() const;

 private:
  int opening_ = 0;
};
