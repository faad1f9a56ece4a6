#pragma once
// Network bookkeeping: turns the configured network rotation into preference
// orders and counts request attempts. The second and third networks have no
// client library in this game, so a request cycle only moves between networks
// and records state; the first network's adverts are loaded by the ad
// controller (GoogleAdMobController_Single).
#include <string>
#include <vector>

#include "platform/core/engine.h"

class AdController : public pf::Component {
 public:
  enum class AdType { Admob = 0, Unity = 1, IronSource = 2 };

  static AdController* Instance;

  std::string UnityGameID = "5511230";
  std::string IronSourceID;
  std::string Unity_Interstitial_PlacementID = "Interstitial_Android";
  std::string Unity_Rewarded_PlacementID = "Rewarded_Android";
  std::vector<AdType> Interstital_Pref_Order{AdType::Admob, AdType::IronSource};
  std::vector<AdType> Rewarded_Pref_Order{AdType::Admob, AdType::IronSource};
  std::vector<AdType> Banner_Pref_Order{AdType::Admob, AdType::IronSource};
  int possibleInterstitialRequestTypeCount = 2;
  int possibleRewardedRequestTypeCount = 1;
  int possibleBannerRequestTypeCount = 1;
  int RequestRewardedLoopCheckCount = 0;
  AdType CurrentRewardAdType_Request = AdType::Admob;
  bool IsRewardAdRequested = false, IsBannerAdRequested = false,
       IsAdmobBannerAdLoaded = false, IsShowingAdmobBannerAd = false, IsRewardedAdLoaded = false;
  bool InterstitalLoopRequestTest = true, RewardedLoopRequestTest = true, BannerLoopRequestTest = true;

  void Awake() override;
  void OnDestroy() override;

  void InitUnityAds();
  void RequestAdmobRewardedAd();
  void LoadUnity_RewardedAd();
  void Request_NextPossible_RewardedAd();

  // The first network's results, wired from the ad controller's notifications.
  void AdmobBannerLoaded();
  void AdmobBannerFailed();
  void AdmobRewardEarned();
  int rewardsEarned = 0;  // reward videos watched to the end in this run

  // Networks asked in the current reward cycle, in order (diagnostics and tests).
  std::vector<AdType> rewardAttempts;
  static const char* Name(AdType t);
};
