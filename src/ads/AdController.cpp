/*
 * Walks a reward video request through the preferred networks and keeps the flags and counters
 * that describe the outcome. The two request methods each log an attempt and hand over to
 * Request_NextPossible_RewardedAd, which picks the following network and calls back into them
 * until the attempt limit stops the recursion. AdManager fills the orders and limits and sets the
 * attempt counter to zero before it starts a cycle. The banner and reward result methods only
 * update state.
 */
#include "ads/AdController.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/run_state.h"

using namespace pf;

AdController* AdController::Instance = nullptr;
static RunStatic r1(AdController::Instance);

PF_REGISTER_COMPONENT(AdController) {
  t.Field("UnityGameID", &AdController::UnityGameID);
  t.Field("IronSourceID", &AdController::IronSourceID);
  t.Field("Unity_Interstitial_PlacementID", &AdController::Unity_Interstitial_PlacementID);
  t.Field("Unity_Rewarded_PlacementID", &AdController::Unity_Rewarded_PlacementID);
  t.Field("Interstital_Pref_Order", &AdController::Interstital_Pref_Order);
  t.Field("Rewarded_Pref_Order", &AdController::Rewarded_Pref_Order);
  t.Field("Banner_Pref_Order", &AdController::Banner_Pref_Order);
  t.Field("possibleInterstitialRequestTypeCount", &AdController::possibleInterstitialRequestTypeCount);
  t.Field("possibleRewardedRequestTypeCount", &AdController::possibleRewardedRequestTypeCount);
  t.Field("possibleBannerRequestTypeCount", &AdController::possibleBannerRequestTypeCount);
  t.Field("InterstitalLoopRequestTest", &AdController::InterstitalLoopRequestTest);
  t.Field("RewardedLoopRequestTest", &AdController::RewardedLoopRequestTest);
  t.Field("BannerLoopRequestTest", &AdController::BannerLoopRequestTest);
  t.Op("AdmobBannerLoaded", &AdController::AdmobBannerLoaded);
  t.Op("AdmobBannerFailed", &AdController::AdmobBannerFailed);
  t.Op("AdmobRewardEarned", &AdController::AdmobRewardEarned);
}

// The request cycle as the state dump shows it.
static StaticRegistration s1("AdController.rewardAttempts", [] {
  Var v = Var::MakeArray();
  // Without a controller the dump shows an empty array.
  if (AdController* a = AdController::Instance)
    for (AdController::AdType t : a->rewardAttempts) v.push_back(Var(std::string(AdController::Name(t))));
  return v;
});
static StaticRegistration s2("AdController.IsAdmobBannerAdLoaded",
                             [] { return Var(AdController::Instance && AdController::Instance->IsAdmobBannerAdLoaded); });
static StaticRegistration s3("AdController.rewardsEarned",
                             [] { return Var(AdController::Instance ? AdController::Instance->rewardsEarned : 0); });

const char* AdController::Name(AdType t) {
  switch (t) {
    case AdType::Admob: return "first network";
    case AdType::Unity: return "second network";
    case AdType::IronSource: return "third network";
  }
  return "?";
}

// The first controller stays for the whole run. A later one destroys its own object and returns
// before it can touch Instance.
void AdController::Awake() {
  if (Instance && Instance != this) {
    Destroy(gameObject());
    return;
  }
  Instance = this;
  engine().DontDestroyOnLoad(gameObject());
}

void AdController::OnDestroy() {
  // A duplicate destroyed by Awake also ends up here; without the test it would clear the pointer
  // to the surviving controller.
  if (Instance == this) Instance = nullptr;
}

void AdController::InitUnityAds() {}

// Counts the attempt before moving on, because the limit is tested in the next step. With a limit
// of 2 and the order Admob, Unity: the count becomes 1, Unity is tried, the count becomes 2 and
// the cycle stops.
void AdController::RequestAdmobRewardedAd() {
  // With the switch off nothing is counted or recorded, and the cycle ends here.
  if (!RewardedLoopRequestTest) return;
  CurrentRewardAdType_Request = AdType::Admob;
  IsRewardAdRequested = false;
  ++RequestRewardedLoopCheckCount;
  rewardAttempts.push_back(AdType::Admob);
  Request_NextPossible_RewardedAd();
}

void AdController::LoadUnity_RewardedAd() {
  // A request under way or a video already loaded ends the cycle, since another one is not needed.
  if (IsRewardAdRequested || IsRewardedAdLoaded) return;
  ++RequestRewardedLoopCheckCount;
  CurrentRewardAdType_Request = AdType::Unity;
  IsRewardAdRequested = false;
  rewardAttempts.push_back(AdType::Unity);
  Request_NextPossible_RewardedAd();
}

void AdController::Request_NextPossible_RewardedAd() {
  // This limit is what ends the mutual recursion: an order of Admob and Unity alone would
  // otherwise go round without end.
  if (RequestRewardedLoopCheckCount >= possibleRewardedRequestTypeCount) return;
  // An empty order would make the modulo below divide by zero.
  if (Rewarded_Pref_Order.empty()) return;
  auto it = std::find(Rewarded_Pref_Order.begin(), Rewarded_Pref_Order.end(), CurrentRewardAdType_Request);
  // A network missing from the order counts as position -1: the cycle starts at the front.
  long pos = it == Rewarded_Pref_Order.end() ? -1 : static_cast<long>(it - Rewarded_Pref_Order.begin());
  // The order wraps round: with Admob, IronSource, a current Admob at 0 gives index 1, and a
  // current IronSource gives 2 % 2 = 0. A missing network gives -1 + 1 = 0.
  AdType next = Rewarded_Pref_Order[static_cast<size_t>(pos + 1) % Rewarded_Pref_Order.size()];
  LogInfo(std::string("reward video: next try on the ") + Name(next));
  switch (next) {
    case AdType::Unity: LoadUnity_RewardedAd(); break;
    case AdType::Admob: RequestAdmobRewardedAd(); break;
    // No request is made for this network, so the cycle ends without counting it.
    case AdType::IronSource: break;
  }
}

void AdController::AdmobBannerLoaded() {
  IsAdmobBannerAdLoaded = true;
  IsBannerAdRequested = false;
}

// Failure clears the request flag just as success does; the loaded flag alone tells the two apart.
void AdController::AdmobBannerFailed() {
  IsAdmobBannerAdLoaded = false;
  IsBannerAdRequested = false;
}

void AdController::AdmobRewardEarned() {
  // The video is used up; the ad controller is already loading the next.
  IsRewardedAdLoaded = false;
  ++rewardsEarned;
}
