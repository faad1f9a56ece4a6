#pragma once
// The daily gift pop-up: one fixed amount (the director's DailyBonus, plus its extra reward),
// doubled by a reward video. It shares the daily stamp with the seven-day page and opens only
// when that stamp is at least 24 hours old, so the gift is once a day, not once a tap.
#include "platform/core/engine.h"

namespace pf { class Text; }

class DailyGiftPage : public pf::Component {
 public:
  static DailyGiftPage* Instance;

  pf::Ref<pf::GameObject> Page;  // the pop-up shown and hidden (PopUp is the panel in it)
  pf::Ref<pf::GameObject> PopUp;
  pf::Ref<pf::GameObject> ClaimDouble, Claim, CloseBtn;
  pf::Ref<pf::Text> RewardValueTxt;
  pf::Ref<pf::GameObject> CoinEffect;
  int CoinsCount = 0;  // the amount on offer
  // The control that opens the gift: shown only while a gift is due (checked every second).
  pf::Ref<pf::GameObject> OpenBtn;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Open();
  void ClaimBtnClick();
  void ClaimVideoBtnClick();
  void Close();

  // Whether a gift may be opened now (the shared daily stamp is 24 hours old).
  static bool IsDue();
  bool IsOpen() const;
  void RefreshOpenBtn();

 private:
  void ClaimAmount();
  bool claimed_ = true;  // nothing to claim until the page opens
};
