#pragma once
// The ad controller: keeps one advert of each kind ready through the ads
// service and shows them. Reward videos call back only when the reward was
// granted, at most once per request; with no advert ready nothing is shown and
// nothing calls back.
#include <functional>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/engine.h"
#include "platform/render/render_button.h"

class GoogleAdMobController_Single : public pf::Component {
 public:
  using RewardVideoCallback = std::function<void(bool rewarded)>;

  static GoogleAdMobController_Single* instance;

  std::string interstitialAd_ID, _rewarded_interstitialAd_ID, _rewarded_VideoAd_ID, rectBannerAd_ID, Right_bannerAd_ID,
      Left_bannerAd_ID, appOpenAd_ID;
  pf::AdAnchor Right_BannerPosition = pf::AdAnchor::Bottom;
  pf::AdAnchor Left_BannerPosition = pf::AdAnchor::Top;
  double APPOPEN_TIMEOUT = 4 * 3600.0;  // seconds
  double appOpenExpireTime = 0;        // device clock (Unix seconds) when the held app-open advert expires

  // Held adverts and views (ids of the ads service; 0 = none)
  pf::AdId appOpenAd = 0, Right_bannerView = 0, Left_bannerView = 0, bannerViewRect = 0, interstitialAd = 0,
           rewardedAd = 0, rewardedInterstitialAd = 0;
  RewardVideoCallback RewardSuccessEvent;

  // Notifications the designers wire in the scene (operations of objects that live as long as
  // the controller): a banner loaded or failed to load; an advert opened (a full-screen one
  // shown, or the player followed the banner), closed, failed to show; a reward earned.
  std::vector<pf::ButtonBinding> OnAdLoadedEvent, OnAdFailedToLoadEvent, OnAdOpeningEvent, OnAdFailedToShowEvent,
      OnUserEarnedRewardEvent, OnAdClosedEvent;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  void ShowRewardedAd(RewardVideoCallback rewardCallback);
  // Whether a reward video could show now.
  bool IsRewardedAdReady() const;
  // Whether a reward video asked for by ShowRewardedAd is still on screen (not yet closed or
  // failed). Pages that hide their offer while it plays bring it back once this turns false
  // without a reward.
  bool IsRewardVideoOnScreen() const { return rewardOnScreen_ != 0; }
  void ShowInterstitialAd();
  void Right_ShowBannerAd();
  void Right_HideBanner();
  void Right_DestroyBannerAd();
  void Left_ShowBannerAd();
  void Left_HideBanner();
  void Left_DestroyBannerAd();
  void RequestRect_BannerAd();
  void Show_Rect_BannerAd();
  void Hide_Rect_BannerAd();
  void ShowRewardedInterstitialAd(RewardVideoCallback callback);
  void ShowAppOpenAd();
  bool IsAppOpenAdAvailable() const;
  void OpenAdInspector();
  void PrintStatus(const std::string& s);
  // The analytics start-up: collection on after the dependency check, the first-start event once.
  void StartAnalytics();

  void Request_Interstitials();
  void Request_RewardedAds();
  void Request_RewardedInterstitial();
  void LoadAppOpenAd();
  void Right_Request_Banners();
  void Right_RequestBannerAd();
  void Left_Request_Banners();
  void Left_RequestBannerAd();

 private:
  enum class Slot { Interstitial, Rewarded, RewardedInterstitial, AppOpen, RightBanner, LeftBanner, RectBanner };
  pf::AdListener Listener(Slot slot);
  void OnAdEvent(Slot slot, const pf::AdEvent& e);
  void Raise(const std::vector<pf::ButtonBinding>& event, const char* name);
  pf::AdId pendingRewarded_ = 0, pendingInterstitial_ = 0, pendingRewardedInterstitial_ = 0;
  pf::AdId rewardShownAd_ = 0;  // the video the stored callback belongs to
  pf::AdId rewardOnScreen_ = 0;  // the video shown and not yet closed
  pf::AdId fullScreenOnScreen_ = 0;  // the interstitial or app-open advert shown and not yet closed
  pf::AdId rewardedInterstitialShown_ = 0;
  RewardVideoCallback rewardedInterstitialCallback_;
};
