/*
 * Runs three interstitial units, three banner views on each side, and one slot each for rewarded,
 * rewarded interstitial and app open ads. Each load passes a Listener that carries its slot and
 * index, so the service's events meet in OnAdEvent. Interstitials and both rewarded kinds wait
 * under a pending id and become the held ad on Loaded; the show methods use held ads only. Closing
 * an interstitial or a rewarded video asks for the next load. Reward callbacks are stored before
 * the ad is shown and run at most once, when the reward is earned.
 */
#include "ads/GoogleAdMobController.h"

#include "ads/AdMobSetUp.h"
#include "platform/time/clock.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/core/run_state.h"

using namespace pf;

GoogleAdMobController* GoogleAdMobController::instance = nullptr;
static RunStatic r1(GoogleAdMobController::instance);

PF_REGISTER_COMPONENT(GoogleAdMobController) {
  t.Field("interstitialAd_1_ID", &GoogleAdMobController::interstitialAd_1_ID);
  t.Field("interstitialAd_2_ID", &GoogleAdMobController::interstitialAd_2_ID);
  t.Field("interstitialAd_3_ID", &GoogleAdMobController::interstitialAd_3_ID);
  t.Field("_rewarded_VideoAd_ID", &GoogleAdMobController::_rewarded_VideoAd_ID);
  t.Field("_rewarded_interstitialAd_ID", &GoogleAdMobController::_rewarded_interstitialAd_ID);
  t.Field("appOpenAd_ID", &GoogleAdMobController::appOpenAd_ID);
  t.Field("Right_bannerAd_1_ID", &GoogleAdMobController::Right_bannerAd_1_ID);
  t.Field("Right_bannerAd_2_ID", &GoogleAdMobController::Right_bannerAd_2_ID);
  t.Field("Right_bannerAd_3_ID", &GoogleAdMobController::Right_bannerAd_3_ID);
  t.Field("Left_bannerAd_1_ID", &GoogleAdMobController::Left_bannerAd_1_ID);
  t.Field("Left_bannerAd_2_ID", &GoogleAdMobController::Left_bannerAd_2_ID);
  t.Field("Left_bannerAd_3_ID", &GoogleAdMobController::Left_bannerAd_3_ID);
  t.Field("Right_BannerPosition", &GoogleAdMobController::Right_BannerPosition);
  t.Field("Left_BannerPosition", &GoogleAdMobController::Left_BannerPosition);
  t.Field("_TestADs", &GoogleAdMobController::_TestADs);
  t.Field("_testInterstitialAd_1_ID", &GoogleAdMobController::_testInterstitialAd_1_ID);
  t.Field("_testInterstitialAd_2_ID", &GoogleAdMobController::_testInterstitialAd_2_ID);
  t.Field("_testInterstitialAd_3_ID", &GoogleAdMobController::_testInterstitialAd_3_ID);
  t.Field("_testRewardedAd_ID", &GoogleAdMobController::_testRewardedAd_ID);
  t.Field("_testRewardedInterstitialAd_ID", &GoogleAdMobController::_testRewardedInterstitialAd_ID);
  t.Field("_testBannerAd_ID", &GoogleAdMobController::_testBannerAd_ID);
  t.Field("_testAppOpenAd_ID", &GoogleAdMobController::_testAppOpenAd_ID);
  t.Op("ShowInterstitialAd", &GoogleAdMobController::ShowInterstitialAd);
  t.Op("Right_ShowBannerAd", &GoogleAdMobController::Right_ShowBannerAd);
  t.Op("Right_HideBanner", &GoogleAdMobController::Right_HideBanner);
  t.Op("Right_DestroyBannerAd", &GoogleAdMobController::Right_DestroyBannerAd);
  t.Op("Left_ShowBannerAd", &GoogleAdMobController::Left_ShowBannerAd);
  t.Op("Left_HideBanner", &GoogleAdMobController::Left_HideBanner);
  t.Op("Left_DestroyBannerAd", &GoogleAdMobController::Left_DestroyBannerAd);
  t.Op("ShowAppOpenAd", &GoogleAdMobController::ShowAppOpenAd);
  t.Op("OpenAdInspector", &GoogleAdMobController::OpenAdInspector);
}

void GoogleAdMobController::Awake() { AdMobSetUp::TakeOver(*this, instance); }

void GoogleAdMobController::OnDestroy() {
  // A replaced controller may be destroyed after its successor has taken instance, so only the
  // current one clears it.
  if (instance == this) instance = nullptr;
}

void GoogleAdMobController::Start() { AdMobSetUp::StartAndRequestAll(*this); }

void GoogleAdMobController::PrintStatus(const std::string& s) { LogInfo("ads: " + s); }

// i must be 0 to 2 and is not checked. With _TestADs on, i = 1 gives _testInterstitialAd_2_ID;
// with it off, interstitialAd_2_ID.
std::string GoogleAdMobController::InterstitialUnit(int i) const {
  const std::string* live[kUnits] = {&interstitialAd_1_ID, &interstitialAd_2_ID, &interstitialAd_3_ID};
  const std::string* test[kUnits] = {&_testInterstitialAd_1_ID, &_testInterstitialAd_2_ID, &_testInterstitialAd_3_ID};
  return *(_TestADs ? test : live)[i];
}

std::string GoogleAdMobController::BannerUnit(bool right, int i) const {
  // One test unit serves all three views on both sides, so side and index do not matter here.
  if (_TestADs) return _testBannerAd_ID;
  const std::string* r[kUnits] = {&Right_bannerAd_1_ID, &Right_bannerAd_2_ID, &Right_bannerAd_3_ID};
  const std::string* l[kUnits] = {&Left_bannerAd_1_ID, &Left_bannerAd_2_ID, &Left_bannerAd_3_ID};
  return *(right ? r : l)[i];
}

// The callback looks its controller up through the Ref on each event, and an event that finds none
// is dropped. Slot and index are fixed when the load is asked for.
AdListener GoogleAdMobController::Listener(Slot slot, int index) {
  Ref<GoogleAdMobController> self = this;
  return [self, slot, index](const AdEvent& e) {
    if (auto* c = self.get()) c->OnAdEvent(slot, index, e);
  };
}

// Loaded and FailedToLoad change a slot only when the event's ad id is the one that slot is
// waiting for, so a late event for a replaced ad cannot disturb the current one.
void GoogleAdMobController::OnAdEvent(Slot slot, int index, const AdEvent& e) {
  using T = AdEvent::Type;
  std::string what = std::string(AdFormatName(e.format)) + " " + AdEventName(e.type);
  switch (e.type) {
    case T::Loaded:
      PrintStatus(what);
      if (slot == Slot::Interstitial && e.ad == pendingInterstitials_[index]) {
        pendingInterstitials_[index] = 0;
        interstitialAds[index] = e.ad;
      } else if (slot == Slot::Rewarded && e.ad == pendingRewarded_) {
        pendingRewarded_ = 0;
        rewardedAd = e.ad;
      } else if (slot == Slot::RewardedInterstitial && e.ad == pendingRewardedInterstitial_) {
        pendingRewardedInterstitial_ = 0;
        rewardedInterstitialAd = e.ad;
      } else if (slot == Slot::AppOpen && e.ad == appOpenAd) {
        // The age limit counts from the load, not from the request: with the default of 14400
        // seconds, an ad loaded at time 1000 expires at 15400.
        appOpenExpireTime = DeviceClock::NowUnix() + APPOPEN_TIMEOUT;
      }
      // Loaded banners stay as the service shows them.
      break;
    case T::FailedToLoad:
      LogError("ads: " + what + ": " + e.message);
      if (slot == Slot::Interstitial && e.ad == pendingInterstitials_[index]) {
        // Clearing the pending id lets a later request fill this slot again; no retry starts here.
        pendingInterstitials_[index] = 0;
        Ads().Destroy(e.ad);
      }
      if (slot == Slot::Rewarded && e.ad == pendingRewarded_) {
        pendingRewarded_ = 0;
        Ads().Destroy(e.ad);
      }
      if (slot == Slot::RewardedInterstitial && e.ad == pendingRewardedInterstitial_) {
        pendingRewardedInterstitial_ = 0;
        Ads().Destroy(e.ad);
      }
      break;
    case T::EarnedReward:
      PrintStatus(what);
      if (slot == Slot::Rewarded && e.ad == rewardShownAd_ && RewardSuccessEvent) {
        // The callback is moved out and cleared before the call, so a second reward event pays
        // nothing and the callback may itself show another video and store a new callback.
        RewardVideoCallback cb = std::move(RewardSuccessEvent);
        RewardSuccessEvent = nullptr;
        rewardShownAd_ = 0;
        cb(true);
      } else if (slot == Slot::RewardedInterstitial && e.ad == rewardedInterstitialShown_ && rewardedInterstitialCallback_) {
        RewardVideoCallback cb = std::move(rewardedInterstitialCallback_);
        rewardedInterstitialCallback_ = nullptr;
        cb(true);
      }
      break;
    case T::Closed:
      PrintStatus(what);
      if (slot == Slot::Interstitial) Request_Interstitials();  // closing any one asks for all
      else if (slot == Slot::Rewarded) Request_RewardedAds();
      else if (slot == Slot::RightBanner) Right_Request_Banners();
      else if (slot == Slot::LeftBanner) Left_Request_Banners();
      break;
    case T::FailedToShow: LogError("ads: " + what + ": " + e.message); break;
    case T::Paid: PrintStatus(what + " " + std::to_string(e.valueMicros) + " micros " + e.currency); break;
    default: PrintStatus(what); break;
  }
}

// Each slot is judged alone: with slot 0 spent, slot 1 ready and slot 2 still loading, only slot 0
// is destroyed and loaded again. Without a network the held ads stay as they are.
void GoogleAdMobController::Request_Interstitials() {
  if (!OS::Get().IsReachable()) return;
  for (int i = 0; i < kUnits; ++i) {
    if (pendingInterstitials_[i]) continue;
    AdId& held = interstitialAds[i];
    if (held && Ads().CanShow(held)) continue;
    if (held) Ads().Destroy(held);
    held = 0;
    pendingInterstitials_[i] = Ads().Load(AdFormat::Interstitial, InterstitialUnit(i), Listener(Slot::Interstitial, i));
  }
}

// The first showable slot wins, so unit 1 comes before 2 and 2 before 3. With none ready nothing
// is shown; the call only starts loads for a later attempt.
void GoogleAdMobController::ShowInterstitialAd() {
  if (!OS::Get().IsReachable()) return;
  for (AdId ad : interstitialAds) {
    if (ad && Ads().CanShow(ad)) {
      Ads().Show(ad);
      return;
    }
  }
  Request_Interstitials();
}

void GoogleAdMobController::Request_RewardedAds() {
  if (pendingRewarded_) return;
  if (rewardedAd && Ads().CanShow(rewardedAd)) return;
  pendingRewarded_ = Ads().Load(AdFormat::Rewarded, _TestADs ? _testRewardedAd_ID : _rewarded_VideoAd_ID,
                                Listener(Slot::Rewarded));
}

// When no video is ready the callback is dropped without being called. Otherwise it runs with true
// once the reward is earned; a video closed without a reward makes no call.
void GoogleAdMobController::ShowRewardedAd(RewardVideoCallback rewardCallback) {
  if (!rewardedAd || !Ads().CanShow(rewardedAd)) {
    LogInfo("Rewarded ad is not ready yet.");
    return;
  }
  RewardSuccessEvent = std::move(rewardCallback);
  // The id on show is kept apart because the next load may replace rewardedAd before the reward
  // event arrives. It and the callback are set before Show so that the event finds them.
  rewardShownAd_ = rewardedAd;
  Ads().Show(rewardedAd);
  Request_RewardedAds();
}

void GoogleAdMobController::ShowRewardedInterstitialAd(RewardVideoCallback callback) {
  if (!rewardedInterstitialAd || !Ads().CanShow(rewardedInterstitialAd)) {
    PrintStatus("rewarded interstitial ad is not ready yet");
    return;
  }
  rewardedInterstitialCallback_ = std::move(callback);
  rewardedInterstitialShown_ = rewardedInterstitialAd;
  Ads().Show(rewardedInterstitialAd);
  // The next ad loads while this one is on show, one load at a time.
  if (!pendingRewardedInterstitial_)
    pendingRewardedInterstitial_ =
        Ads().Load(AdFormat::RewardedInterstitial,
                   _TestADs ? _testRewardedInterstitialAd_ID : _rewarded_interstitialAd_ID,
                   Listener(Slot::RewardedInterstitial));
}

// The new id is stored at once, without a pending step, so appOpenAd may name an ad that is still
// loading. Ask IsAppOpenAdAvailable before showing it.
void GoogleAdMobController::LoadAppOpenAd() {
  if (appOpenAd) Ads().Destroy(appOpenAd);
  appOpenAd = Ads().Load(AdFormat::AppOpen, _TestADs ? _testAppOpenAd_ID : appOpenAd_ID, Listener(Slot::AppOpen));
}

// appOpenExpireTime starts at 0, so the time test fails until a first Loaded event sets it.
bool GoogleAdMobController::IsAppOpenAdAvailable() const {
  return appOpenAd && Ads().CanShow(appOpenAd) && DeviceClock::NowUnix() < appOpenExpireTime;
}

void GoogleAdMobController::ShowAppOpenAd() {
  if (IsAppOpenAdAvailable()) Ads().Show(appOpenAd);
}

// views[0] stands for the whole side: the three views are created together here and cleared
// together by the destroy methods, so a set first view means there is nothing to request.
void GoogleAdMobController::RequestBanners(bool right) {
  std::array<AdId, kUnits>& views = right ? Right_bannerViews : Left_bannerViews;
  if (!OS::Get().IsReachable() || views[0]) return;
  for (int i = 0; i < kUnits; ++i) {
    views[i] = Ads().CreateBanner(BannerUnit(right, i), BannerSize::Banner,
                                  right ? Right_BannerPosition : Left_BannerPosition,
                                  Listener(right ? Slot::RightBanner : Slot::LeftBanner, i));
    Ads().LoadBanner(views[i]);
  }
}

void GoogleAdMobController::Right_Request_Banners() { RequestBanners(true); }
void GoogleAdMobController::Left_Request_Banners() { RequestBanners(false); }

// Only the first existing view is shown, in unit order. A side without views requests all three
// instead.
void GoogleAdMobController::Right_ShowBannerAd() {
  if (!OS::Get().IsReachable()) return;
  for (AdId v : Right_bannerViews)
    if (v) {
      Ads().ShowBanner(v);
      return;
    }
  Right_Request_Banners();
}

void GoogleAdMobController::Left_ShowBannerAd() {
  if (!OS::Get().IsReachable()) return;
  for (AdId v : Left_bannerViews)
    if (v) {
      Ads().ShowBanner(v);
      return;
    }
  Left_Request_Banners();
}

// Hiding keeps the ids, so a later show reuses the same views.
void GoogleAdMobController::Right_HideBanner() {
  for (AdId v : Right_bannerViews)
    if (v) Ads().HideBanner(v);
}

void GoogleAdMobController::Left_HideBanner() {
  for (AdId v : Left_bannerViews)
    if (v) Ads().HideBanner(v);
}

void GoogleAdMobController::Right_DestroyBannerAd() {
  // v is a reference so that the stored id itself is cleared, and the comma keeps the reset under
  // the same if. The zeroed slots let RequestBanners build the side again.
  for (AdId& v : Right_bannerViews)
    if (v) Ads().DestroyBanner(v), v = 0;
}

void GoogleAdMobController::Left_DestroyBannerAd() {
  for (AdId& v : Left_bannerViews)
    if (v) Ads().DestroyBanner(v), v = 0;
}

void GoogleAdMobController::OpenAdInspector() { Ads().OpenInspector(); }
