#pragma once
// Shows a coin amount to claim as it is, or twice over for a reward video. Opened by the gift
// box and the menu's video button. One claim per opening.
#include "ads/AdManager.h"
#include "platform/core/engine.h"

namespace pf { class Text; }

class CoinsAddedPopUp : public pf::Component {
 public:
  static CoinsAddedPopUp* instance;

  pf::Ref<pf::GameObject> Page;  // the cover shown and hidden; PopUp is the panel in it
  pf::Ref<pf::GameObject> PopUp, ClaimBtn, Claim2XBtn;
  pf::Ref<pf::Text> Desc, RewardDesc;
  int gotCoins = 0;

  void Awake() override;
  void OnDestroy() override;

  void Open(int Coins, AdManager::RewardDescType rewardType);
  void ClaimBtnClick();
  void Claim2XBtnClick();
  void Close();
  bool IsOpen() const;

  static const char* DescFor(AdManager::RewardDescType rewardType);  // nullptr: leave the scene text

 private:
  void Credit(int amount);
  bool claimed_ = true;  // nothing to claim until it opens
  int opening_ = 0;      // a video granted after a later opening pays nothing
};
