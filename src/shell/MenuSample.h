#pragma once
// The advertising test menu: each button exercises one advert or link of the director, with
// a coin count of its own ("MyCoins", apart from the wallet).
#include "platform/core/engine.h"

namespace pf { class Text; }

class MenuSample : public pf::Component {
 public:
  pf::Ref<pf::Text> CoinsTxt;

  void Start() override;
  void PlayClick();
  void WatchVideo();
  void ShowRewardVideoAd();
  void ShowAd();
  void LBClick();
  void ACHClick();
  void MoreGamesClick();
  void FBShareClick();
  void SubmitScore();
  void AdsCheckButtonClick();
  // Services this build does not have: the buttons stay and do nothing.
  void FBLoginClick() {}
  void ValidateIronSource() {}
  void LoadIronSourceAd() {}
  void ShowIronSourceAd() {}
  void ShowIronSourceVideoAd() {}

 private:
  void ShowCoins();
};
