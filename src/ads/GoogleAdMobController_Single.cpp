/*
 * Drives one ad unit per format and decides when an ad may cover the screen. Events come back
 * through Listener to OnAdEvent, which moves pending ids to held ones, pays rewards, asks for the
 * next load after a close, and lastly raises the designers' bindings. Interstitials must pass the
 * AdManager's pacing and then the PopUpArbiter; app open ads go through the arbiter alone, and
 * rewarded videos are shown directly. fullScreenOnScreen_ links the two sides: a show sets it, a
 * close or failed show clears it, and the arbiter's query reads it.
 */
#include "ads/GoogleAdMobController_Single.h"
#include "services/PopUpArbiter.h"

#include "ads/AdManager.h"
#include "ads/AdMobSetUp.h"
#include "platform/os/analytics.h"
#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

GoogleAdMobController_Single* GoogleAdMobController_Single::instance = nullptr;
static RunStatic r1(GoogleAdMobController_Single::instance);

// The operations registered here take no arguments. The two reward shows need a callback, so they
// are left out and code calls them directly.
PF_REGISTER_COMPONENT(GoogleAdMobController_Single) {
  t.Field("interstitialAd_ID", &GoogleAdMobController_Single::interstitialAd_ID);
  t.Field("_rewarded_interstitialAd_ID", &GoogleAdMobController_Single::_rewarded_interstitialAd_ID);
  t.Field("_rewarded_VideoAd_ID", &GoogleAdMobController_Single::_rewarded_VideoAd_ID);
  t.Field("rectBannerAd_ID", &GoogleAdMobController_Single::rectBannerAd_ID);
  t.Field("Right_bannerAd_ID", &GoogleAdMobController_Single::Right_bannerAd_ID);
  t.Field("Left_bannerAd_ID", &GoogleAdMobController_Single::Left_bannerAd_ID);
  t.Field("appOpenAd_ID", &GoogleAdMobController_Single::appOpenAd_ID);
  t.Field("Right_BannerPosition", &GoogleAdMobController_Single::Right_BannerPosition);
  t.Field("Left_BannerPosition", &GoogleAdMobController_Single::Left_BannerPosition);
  t.Field("OnAdLoadedEvent", &GoogleAdMobController_Single::OnAdLoadedEvent);
  t.Field("OnAdFailedToLoadEvent", &GoogleAdMobController_Single::OnAdFailedToLoadEvent);
  t.Field("OnAdOpeningEvent", &GoogleAdMobController_Single::OnAdOpeningEvent);
  t.Field("OnAdFailedToShowEvent", &GoogleAdMobController_Single::OnAdFailedToShowEvent);
  t.Field("OnUserEarnedRewardEvent", &GoogleAdMobController_Single::OnUserEarnedRewardEvent);
  t.Field("OnAdClosedEvent", &GoogleAdMobController_Single::OnAdClosedEvent);
  t.Op("ShowInterstitialAd", &GoogleAdMobController_Single::ShowInterstitialAd);
  t.Op("Right_ShowBannerAd", &GoogleAdMobController_Single::Right_ShowBannerAd);
  t.Op("Right_HideBanner", &GoogleAdMobController_Single::Right_HideBanner);
  t.Op("Right_DestroyBannerAd", &GoogleAdMobController_Single::Right_DestroyBannerAd);
  t.Op("Left_ShowBannerAd", &GoogleAdMobController_Single::Left_ShowBannerAd);
  t.Op("Left_HideBanner", &GoogleAdMobController_Single::Left_HideBanner);
  t.Op("Left_DestroyBannerAd", &GoogleAdMobController_Single::Left_DestroyBannerAd);
  t.Op("RequestRect_BannerAd", &GoogleAdMobController_Single::RequestRect_BannerAd);
  t.Op("Show_Rect_BannerAd", &GoogleAdMobController_Single::Show_Rect_BannerAd);
  t.Op("Hide_Rect_BannerAd", &GoogleAdMobController_Single::Hide_Rect_BannerAd);
  t.Op("ShowAppOpenAd", &GoogleAdMobController_Single::ShowAppOpenAd);
  t.Op("OpenAdInspector", &GoogleAdMobController_Single::OpenAdInspector);
}
static StaticRegistration s1("GoogleAdMobController_Single.rewardReady", [] {
  // The instance is looked up at each reading, so the value follows a controller that takes over
  // and is false when there is none.
  auto* c = GoogleAdMobController_Single::instance;
  return Var(c && c->rewardedAd && Ads().CanShow(c->rewardedAd));
});

// A newer controller takes over; the old one goes.
void GoogleAdMobController_Single::Awake() { AdMobSetUp::TakeOver(*this, instance); }

void GoogleAdMobController_Single::OnDestroy() {
  // When a newer controller has already taken instance, the old one's destruction must not clear
  // it.
  if (instance == this) instance = nullptr;
}

void GoogleAdMobController_Single::Start() {
  AdMobSetUp::StartAndRequestAll(*this);
  StartAnalytics();
}

void GoogleAdMobController_Single::StartAnalytics() {
  // Collection waits for the dependency check, whatever it answers; the first-start event
  // does not wait (the service keeps it until collection is on).
  Analytics().CheckAndFixDependencies([](bool ok) {
    LogInfo(std::string("analytics dependencies: ") + (ok ? "available" : "not available"));
    Analytics().SetCollectionEnabled(true);
  });
  // The stored value runs opposite to its name: 0 or missing means this is the first start, and 1
  // means the event has been logged. Writing 1 afterwards keeps later starts from logging it
  // again.
  if (Settings().GetInt("FirstTimeUser", 0) == 0) {
    Analytics().LogEvent("App_First_Install");
    Settings().SetInt("FirstTimeUser", 1);
  }
}

void GoogleAdMobController_Single::PrintStatus(const std::string& s) { LogInfo("ads: " + s); }

// The callback keeps a Ref, not a plain pointer, and asks it on each event; when it yields no
// controller the event is dropped.
AdListener GoogleAdMobController_Single::Listener(Slot slot) {
  Ref<GoogleAdMobController_Single> self = this;
  return [self, slot](const AdEvent& e) {
    if (auto* c = self.get()) c->OnAdEvent(slot, e);
  };
}

// Works in two passes: the first switch updates the ids and marks and runs reward callbacks, the
// second raises the designers' bindings. Bindings that call back into the controller therefore
// meet its state already updated.
void GoogleAdMobController_Single::OnAdEvent(Slot slot, const AdEvent& e) {
  using T = AdEvent::Type;
  std::string what = std::string(AdFormatName(e.format)) + " " + AdEventName(e.type);
  switch (e.type) {
    case T::Loaded:
      PrintStatus(what);
      if (slot == Slot::Rewarded && e.ad == pendingRewarded_) {
        // The shown video stays held until a new one replaces it.
        pendingRewarded_ = 0;
        rewardedAd = e.ad;
      } else if (slot == Slot::Interstitial && e.ad == pendingInterstitial_) {
        pendingInterstitial_ = 0;
        interstitialAd = e.ad;
      } else if (slot == Slot::RewardedInterstitial && e.ad == pendingRewardedInterstitial_) {
        pendingRewardedInterstitial_ = 0;
        rewardedInterstitialAd = e.ad;
      } else if (slot == Slot::AppOpen && e.ad == appOpenAd) {
        // Expiry is counted from the moment of loading. With a timeout of 4 hours, an ad loaded at
        // time 1000 would expire at 15400.
        appOpenExpireTime = DeviceClock::NowUnix() + APPOPEN_TIMEOUT;
      } else if (slot == Slot::RightBanner && e.ad == Right_bannerView) {
        Ads().HideBanner(e.ad);  // visible only through Right_ShowBannerAd
      } else if (slot == Slot::LeftBanner && e.ad == Left_bannerView) {
        // Hidden for the same reason as the right one: loading alone must not make it visible.
        Ads().HideBanner(e.ad);
      }
      break;
    case T::FailedToLoad:
      LogError("ads: " + what + ": " + e.message);
      // No retry timer: the next show attempt or close asks again.
      if (slot == Slot::Rewarded && e.ad == pendingRewarded_) pendingRewarded_ = 0;
      // The id is compared so that a failure of some other ad does not release a load that is
      // still under way.
      if (slot == Slot::Interstitial && e.ad == pendingInterstitial_) pendingInterstitial_ = 0;
      if (slot == Slot::RewardedInterstitial && e.ad == pendingRewardedInterstitial_) pendingRewardedInterstitial_ = 0;
      // Only the formats that load under a pending id are destroyed here. Banners and the app open
      // ad keep their id in their own field, and their next request releases it.
      if (slot == Slot::Rewarded || slot == Slot::Interstitial || slot == Slot::RewardedInterstitial) Ads().Destroy(e.ad);
      break;
    case T::EarnedReward:
      PrintStatus(what);
      // The amount the network names is ignored: every caller pays its own reward.
      if (slot == Slot::Rewarded && e.ad == rewardShownAd_ && RewardSuccessEvent) {
        // Taking the callback out before calling it means one reward per show, even if the event
        // repeats. It also leaves the field free, so the callback may start another video with a
        // callback of its own.
        RewardVideoCallback cb = std::move(RewardSuccessEvent);
        RewardSuccessEvent = nullptr;
        rewardShownAd_ = 0;
        cb(true);
      } else if (slot == Slot::RewardedInterstitial && e.ad == rewardedInterstitialShown_ &&
                 rewardedInterstitialCallback_) {
        RewardVideoCallback cb = std::move(rewardedInterstitialCallback_);
        rewardedInterstitialCallback_ = nullptr;
        cb(true);
      }
      break;
    case T::Closed:
      PrintStatus(what);
      // The ids must match: closing a banner or a rewarded video leaves the mark of a full-screen
      // ad alone.
      if (e.ad == fullScreenOnScreen_) fullScreenOnScreen_ = 0;
      if (slot == Slot::Interstitial) Request_Interstitials();
      else if (slot == Slot::Rewarded) {
        // The stored callback is not cleared on close, so a reward event that arrives after the
        // close still pays.
        if (e.ad == rewardOnScreen_) rewardOnScreen_ = 0;
        Request_RewardedAds();
      }
      else if (slot == Slot::RightBanner) Right_Request_Banners();
      else if (slot == Slot::LeftBanner) Left_Request_Banners();
      break;
    case T::FailedToShow:
      LogError("ads: " + what + ": " + e.message);
      // An ad that failed to appear must give up its mark too, or the arbiter's query would go on
      // reporting an overlay.
      if (e.ad == fullScreenOnScreen_) fullScreenOnScreen_ = 0;
      if (slot == Slot::Rewarded && e.ad == rewardOnScreen_) rewardOnScreen_ = 0;
      break;
    case T::Paid:
      PrintStatus(what + " " + std::to_string(e.valueMicros) + " micros " + e.currency);
      break;
    default: PrintStatus(what); break;
  }
  // The designers' notifications, after the controller has done its own part.
  const bool banner = slot == Slot::RightBanner || slot == Slot::LeftBanner || slot == Slot::RectBanner;
  // Loaded and FailedToLoad reach the designers for banner slots only; opening, closing, a failed
  // show and an earned reward are raised for every slot. Paid raises nothing.
  switch (e.type) {
    case T::Loaded:
      if (banner) Raise(OnAdLoadedEvent, "OnAdLoadedEvent");
      break;
    case T::FailedToLoad:
      if (banner) Raise(OnAdFailedToLoadEvent, "OnAdFailedToLoadEvent");
      break;
    case T::Opened: Raise(OnAdOpeningEvent, "OnAdOpeningEvent"); break;
    case T::Closed: Raise(OnAdClosedEvent, "OnAdClosedEvent"); break;
    case T::FailedToShow: Raise(OnAdFailedToShowEvent, "OnAdFailedToShowEvent"); break;
    case T::EarnedReward: Raise(OnUserEarnedRewardEvent, "OnUserEarnedRewardEvent"); break;
    default: break;
  }
}

void GoogleAdMobController_Single::Raise(const std::vector<ButtonBinding>& event, const char* name) {
  // The name serves only as a label for the invocation; an empty list is skipped.
  if (!event.empty()) InvokeBindings(event, std::string("ad controller ") + name);
}

// ---- Reward video ----

void GoogleAdMobController_Single::Request_RewardedAds() {
  if (pendingRewarded_) return;  // one load at a time
  // A held video that can still be shown is kept, so repeated calls cost nothing.
  if (rewardedAd && Ads().CanShow(rewardedAd)) return;
  pendingRewarded_ = Ads().Load(AdFormat::Rewarded, _rewarded_VideoAd_ID, Listener(Slot::Rewarded));
}

// Makes the same test as ShowRewardedAd, so a caller can ask first and offer the video only when a
// show would go ahead.
bool GoogleAdMobController_Single::IsRewardedAdReady() const {
  return rewardedAd && Ads().CanShow(rewardedAd);
}

// If no video is ready the callback is discarded without a call. After a show it is called with
// true when the reward is earned, and not at all otherwise, so callers must not wait for a false.
void GoogleAdMobController_Single::ShowRewardedAd(RewardVideoCallback rewardCallback) {
  if (!rewardedAd || !Ads().CanShow(rewardedAd)) {
    LogInfo("Rewarded ad is not ready yet.");
    return;
  }
  // A newer request replaces an older one that never earned its reward.
  RewardSuccessEvent = std::move(rewardCallback);
  // Two marks for one video, because they end at different times: rewardShownAd_ is cleared when
  // the reward is paid, rewardOnScreen_ when the video closes or fails to show. Neither can be
  // read from rewardedAd, which the next load may replace meanwhile.
  rewardShownAd_ = rewardedAd;
  rewardOnScreen_ = rewardedAd;
  Ads().Show(rewardedAd);
  Request_RewardedAds();
}

// ---- Interstitial ----

void GoogleAdMobController_Single::Request_Interstitials() {
  // Without a network this returns before touching the held ad, so nothing is destroyed that could
  // not be asked for again.
  if (!OS::Get().IsReachable() || pendingInterstitial_) return;
  if (interstitialAd && Ads().CanShow(interstitialAd)) return;
  // A held ad that can no longer be shown is released before its id is overwritten, since this
  // field is where the controller keeps it.
  if (interstitialAd) Ads().Destroy(interstitialAd);
  interstitialAd = 0;
  pendingInterstitial_ = Ads().Load(AdFormat::Interstitial, interstitialAd_ID, Listener(Slot::Interstitial));
}

// The tests run from cheap to binding: network, a showable ad, the pacing, then the arbiter. An ad
// held back by the pacing stays loaded for the next attempt; only a missing or spent one leads to
// a new request.
void GoogleAdMobController_Single::ShowInterstitialAd() {
  if (!OS::Get().IsReachable()) {
    PrintStatus("interstitial skipped: no network");
    return;
  }
  AdManager* director = AdManager::instance;
  if (interstitialAd && Ads().CanShow(interstitialAd)) {
    // The configured pacing: none in the first levels, and a rest between two adverts.
    if (director && !director->InterstitialAllowed()) {
      PrintStatus("interstitial held back by the pacing");
      return;
    }
    // One overlay at a time, and none in a first-time player's first minutes of play.
    PopUpArbiter::Request(
        PopUpArbiter::Kind::Interstitial,
        [this, director] {
          // Marked before Show, so that a close or failure event finds the mark to clear even if
          // it comes during the call.
          fullScreenOnScreen_ = interstitialAd;
          Ads().Show(interstitialAd);
          // The advert is counted here, inside the show step, so a request that the arbiter turns
          // down does not start the rest period.
          if (director) director->InterstitialShown();
          return true;
        },
        [] { return instance && instance->fullScreenOnScreen_ != 0; });
    return;
  }
  PrintStatus("interstitial not ready: none shown, one is loading");
  Request_Interstitials();
}

// ---- Rewarded interstitial (no game caller) ----

void GoogleAdMobController_Single::Request_RewardedInterstitial() {
  // Only a load under way stops this; an ad already held does not, and the new one takes its place
  // on Loaded.
  if (pendingRewardedInterstitial_) return;
  pendingRewardedInterstitial_ =
      Ads().Load(AdFormat::RewardedInterstitial, _rewarded_interstitialAd_ID, Listener(Slot::RewardedInterstitial));
}

void GoogleAdMobController_Single::ShowRewardedInterstitialAd(RewardVideoCallback callback) {
  if (!rewardedInterstitialAd || !Ads().CanShow(rewardedInterstitialAd)) {
    PrintStatus("rewarded interstitial ad is not ready yet");
    return;
  }
  rewardedInterstitialCallback_ = std::move(callback);
  // The shown id is remembered separately, since the request below may bring in a new
  // rewardedInterstitialAd before the reward event of this one.
  rewardedInterstitialShown_ = rewardedInterstitialAd;
  Ads().Show(rewardedInterstitialAd);
  Request_RewardedInterstitial();
}

// ---- App open ----

void GoogleAdMobController_Single::LoadAppOpenAd() {
  // The previous app open ad is released first. The new id goes straight into appOpenAd while the
  // ad is still loading, which is why the Loaded case compares against this field and not a
  // pending one.
  if (appOpenAd) Ads().Destroy(appOpenAd);
  appOpenAd = Ads().Load(AdFormat::AppOpen, appOpenAd_ID, Listener(Slot::AppOpen));
}

// All three parts are needed: an ad is held, the service can show it, and it has not passed its
// age limit. Before the first Loaded event the limit is 0, so the answer is false.
bool GoogleAdMobController_Single::IsAppOpenAdAvailable() const {
  return appOpenAd && Ads().CanShow(appOpenAd) && DeviceClock::NowUnix() < appOpenExpireTime;
}

void GoogleAdMobController_Single::ShowAppOpenAd() {
  // An app open ad already on show ends the call here, so no second request reaches the arbiter.
  if (!IsAppOpenAdAvailable() || PopUpArbiter::IsShowing(PopUpArbiter::Kind::AppOpen)) return;
  PopUpArbiter::Request(
      PopUpArbiter::Kind::AppOpen,
      [this] {
        fullScreenOnScreen_ = appOpenAd;
        Ads().Show(appOpenAd);
        return true;
      },
      [] { return instance && instance->fullScreenOnScreen_ != 0; });
}

// ---- Banners ----

void GoogleAdMobController_Single::Right_Request_Banners() {
  // Does nothing while a view exists, so the call after a banner closes does not build a second
  // one.
  if (!OS::Get().IsReachable() || Right_bannerView) return;
  Right_RequestBannerAd();
}

// Replaces the view whatever its state. Called directly it rebuilds an existing banner; through
// Right_Request_Banners there is no old view to destroy.
void GoogleAdMobController_Single::Right_RequestBannerAd() {
  if (Right_bannerView) Ads().DestroyBanner(Right_bannerView);
  Right_bannerView =
      Ads().CreateBanner(Right_bannerAd_ID, BannerSize::Banner, Right_BannerPosition, Listener(Slot::RightBanner));
  Ads().LoadBanner(Right_bannerView);
}

// With no view yet this only starts a load; the loaded banner is hidden by OnAdEvent and appears
// on a later call.
void GoogleAdMobController_Single::Right_ShowBannerAd() {
  if (!OS::Get().IsReachable()) return;
  if (Right_bannerView) Ads().ShowBanner(Right_bannerView);
  else Right_Request_Banners();
}

void GoogleAdMobController_Single::Right_HideBanner() {
  if (Right_bannerView) Ads().HideBanner(Right_bannerView);
}

void GoogleAdMobController_Single::Right_DestroyBannerAd() {
  if (Right_bannerView) Ads().DestroyBanner(Right_bannerView);
  Right_bannerView = 0;  // a later show may ask for a new one
}

// The left side follows the right one step for step, with its own view, unit and position.
void GoogleAdMobController_Single::Left_Request_Banners() {
  if (!OS::Get().IsReachable() || Left_bannerView) return;
  Left_RequestBannerAd();
}

void GoogleAdMobController_Single::Left_RequestBannerAd() {
  if (Left_bannerView) Ads().DestroyBanner(Left_bannerView);
  Left_bannerView =
      Ads().CreateBanner(Left_bannerAd_ID, BannerSize::Banner, Left_BannerPosition, Listener(Slot::LeftBanner));
  Ads().LoadBanner(Left_bannerView);
}

void GoogleAdMobController_Single::Left_ShowBannerAd() {
  if (!OS::Get().IsReachable()) return;
  if (Left_bannerView) Ads().ShowBanner(Left_bannerView);
  else Left_Request_Banners();
}

void GoogleAdMobController_Single::Left_HideBanner() {
  if (Left_bannerView) Ads().HideBanner(Left_bannerView);
}

void GoogleAdMobController_Single::Left_DestroyBannerAd() {
  if (Left_bannerView) Ads().DestroyBanner(Left_bannerView);
  // Clearing the id is what allows Left_Request_Banners to create a view again.
  Left_bannerView = 0;
}

// Each call builds a fresh view in place of the old one. Its Loaded event does not hide it, unlike
// the side banners.
void GoogleAdMobController_Single::RequestRect_BannerAd() {
  if (bannerViewRect) Ads().DestroyBanner(bannerViewRect);
  bannerViewRect =
      Ads().CreateBanner(rectBannerAd_ID, BannerSize::MediumRectangle, AdAnchor::BottomLeft, Listener(Slot::RectBanner));
  Ads().LoadBanner(bannerViewRect);
}

// Shows only a view that RequestRect_BannerAd has already created; without one the call does
// nothing and requests nothing.
void GoogleAdMobController_Single::Show_Rect_BannerAd() {
  if (bannerViewRect) Ads().ShowBanner(bannerViewRect);
}

void GoogleAdMobController_Single::Hide_Rect_BannerAd() {
  if (bannerViewRect) Ads().HideBanner(bannerViewRect);
}

void GoogleAdMobController_Single::OpenAdInspector() { Ads().OpenInspector(); }
