#pragma once
// One follow button at a time (Facebook, video channel, Twitter, Instagram), the next
// not-yet-used one in rotation, each showing its reward.
#include "platform/core/engine.h"

namespace pf { class Text; }

class SocialBtnsController : public pf::Component {
 public:
  pf::Ref<pf::GameObject> FacebookBtn, YoutubeBtn, TwitterBtn, InstagramBtn;
  pf::Ref<pf::Text> FBCoinsTxt, YoutubeCoinsTxt, TwitterCoinsTxt, InstagramCoinsTxt;
  int FBRewardCoins = 0, YoutubeRewardCoins = 0, TwitterRewardCoins = 0, InstagramRewardCoins = 0;
  int BtnType = 0;
  bool IsFoundPossibility = false;

  static SocialBtnsController* instance;

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void Open();
  void Close();
  void GetBtnDisplay();
  void hideAllBtns();
  void FacebookBtnClick();
  void YoutubeBtnClick();
  void TwitterBtnClick();
  void InstagramBtnClick();
};
