#pragma once
// The variant ad controller: three interstitial units and three banner views a
// side, loaded together, plus a switch to the network's test units. Same
// reward contract and events as GoogleAdMobController_Single; no game screen
// calls it (the start-up scene uses the single-unit controller).
#include <array>
#include <functional>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/engine.h"

class GoogleAdMobController : public pf::Component {
 public:
  using RewardVideoCallback = std::function<void(bool rewarded)>;
  static constexpr int kUnits = 3;

  static GoogleAdMobController* instance;

  std::string interstitialAd_1_ID, interstitialAd_2_ID, interstitialAd_3_ID;
  std::string _rewarded_VideoAd_ID, _rewarded_interstitialAd_ID, appOpenAd_ID;
  std::string Right_bannerAd_1_ID, Right_bannerAd_2_ID, Right_bannerAd_3_ID;
  std::string Left_bannerAd_1_ID, Left_bannerAd_2_ID, Left_bannerAd_3_ID;
  pf::AdAnchor Right_BannerPosition = pf::AdAnchor::Bottom;
  pf::AdAnchor Left_BannerPosition = pf::AdAnchor::Top;
  // Test units: with _TestADs every slot asks for these instead.
  bool _TestADs = false;
  std::string _testInterstitialAd_1_ID, _testInterstitialAd_2_ID, _testInterstitialAd_3_ID;
  std::string _testRewardedAd_ID, _testRewardedInterstitialAd_ID, _testBannerAd_ID, _testAppOpenAd_ID;
  double APPOPEN_TIMEOUT = 4 * 3600.0;
  double appOpenExpireTime = 0;

  std::array<pf::AdId, kUnits> interstitialAds{};
  std::array<pf::AdId, kUnits> Right_bannerViews{};
  std::array<pf::AdId, kUnits> Left_bannerViews{};
  pf::AdId rewardedAd = 0, rewardedInterstitialAd = 0, appOpenAd = 0;
  RewardVideoCallback RewardSuccessEvent;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void Request_Interstitials();
  void ShowInterstitialAd();
  void Request_RewardedAds();
  void ShowRewardedAd(RewardVideoCallback rewardCallback);
  void ShowRewardedInterstitialAd(RewardVideoCallback callback);
  void LoadAppOpenAd();
  bool IsAppOpenAdAvailable() const;
  void ShowAppOpenAd();
  void Right_Request_Banners();
  void Right_ShowBannerAd();
  void Right_HideBanner();
  void Right_DestroyBannerAd();
  void Left_Request_Banners();
  void Left_ShowBannerAd();
  void Left_HideBanner();
  void Left_DestroyBannerAd();
  void OpenAdInspector();
  void PrintStatus(const std::string& s);

  // The unit a slot asks for, after the test switch.
  std::string InterstitialUnit(int i) const;
  std::string BannerUnit(bool right, int i) const;

 private:
  enum class Slot { Interstitial, Rewarded, RewardedInterstitial, AppOpen, RightBanner, LeftBanner };
  pf::AdListener Listener(Slot slot, int index = 0);
  void OnAdEvent(Slot slot, int index, const pf::AdEvent& e);
  void RequestBanners(bool right);
  std::array<pf::AdId, kUnits> pendingInterstitials_{};
  pf::AdId pendingRewarded_ = 0, pendingRewardedInterstitial_ = 0;
  pf::AdId rewardShownAd_ = 0, rewardedInterstitialShown_ = 0;
  RewardVideoCallback rewardedInterstitialCallback_;
};
