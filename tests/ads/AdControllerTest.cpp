/*
 * Exercises the ad controller against a fake ad service on which the tests complete loads, grant
 * rewards, close ads and fail shows by hand. Service events reach the controller when a frame
 * runs, so tests step the engine before checking results. Together they pin down when a reward
 * callback may run, when the next ad is requested, and how banners and lost connections are
 * handled. The fixture builds fresh ad objects for each test and leaves the first rewarded load
 * pending.
 */
#include "ads/GoogleAdMobController_Single.h"

#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

class AdControllerTest : public UiTestScene {
 protected:
  GoogleAdMobController_Single* c = nullptr;
  void SetUp() override {
    UiTestScene::SetUp();
    c = MakeAdObjects();
  }
  void Frame() { engine().Frame(1.0f / 60); }
  // Fills the pending reward load and delivers the event.
  AdId LoadReward() {
    AdId id = ads->Latest(AdFormat::Rewarded);
    ads->CompleteLoad(id);
    Frame();
    return id;
  }
};

// A refused request is dropped, not queued: the callback is not even called with false. Callers
// therefore cannot count on an answer.
TEST_F(AdControllerTest, NoVideoMeansNoShowNoCallbackAndOneLogLine) {
  int calls = 0;
  c->ShowRewardedAd([&](bool) { ++calls; });
  Run(1);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ads->CountCalls("show"), 0);
  EXPECT_NE(LogHistory().find("Rewarded ad is not ready yet."), std::string::npos);
  // A load that arrives later does not replay the refused request.
  LoadReward();
  Run(1);
  EXPECT_EQ(calls, 0);
}

// The first grant is held until the next frame. The second grant and the close come after the
// payment, and the count must still be one.
TEST_F(AdControllerTest, RewardCallsBackOnceWithTrueAndTheNextVideoLoadsAtOnce) {
  AdId v = LoadReward();
  std::vector<bool> got;
  c->ShowRewardedAd([&](bool r) { got.push_back(r); });
  EXPECT_TRUE(ads->IsShowing(v));
  EXPECT_NE(ads->Latest(AdFormat::Rewarded), v) << "next video requested right after showing";
  ads->EarnReward(v);
  EXPECT_TRUE(got.empty()) << "delivered in the frame, not inside the service call";
  Frame();
  ads->EarnReward(v);  // a network repeating itself must not pay twice
  ads->Close(v);
  Run(0.5f);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0]);
}

// Closing without a reward must also drop its callback. Otherwise the next success would pay the
// abandoned request, or a late grant for the old id would pay the new one.
TEST_F(AdControllerTest, ClosedEarlyNoCallbackAndALaterSuccessCallsOnlyTheNewest) {
  AdId first = LoadReward();
  int a = 0, b = 0;
  c->ShowRewardedAd([&](bool) { ++a; });
  ads->Close(first);
  Run(0.5f);
  EXPECT_EQ(a, 0);

  AdId second = LoadReward();
  ASSERT_NE(second, first);
  c->ShowRewardedAd([&](bool) { ++b; });
  ads->EarnReward(first);  // a stray grant for the old video pays nobody
  Frame();
  EXPECT_EQ(b, 0);
  ads->EarnReward(second);
  ads->Close(second);
  Run(0.5f);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
}

TEST_F(AdControllerTest, FailedShowNoCallback) {
  AdId v = LoadReward();
  int calls = 0;
  c->ShowRewardedAd([&](bool) { ++calls; });
  ads->FailShow(v);
  Run(0.5f);
  EXPECT_EQ(calls, 0);
}

// The second request comes while the first video is on screen and its successor is unloaded. It
// must not overwrite the stored callback.
TEST_F(AdControllerTest, RequestWhileTheShownVideoIsStillHeldIsRefused) {
  AdId v = LoadReward();
  int first = 0, second = 0;
  c->ShowRewardedAd([&](bool) { ++first; });
  c->ShowRewardedAd([&](bool) { ++second; });  // next one not loaded yet
  EXPECT_EQ(ads->CountCalls("show"), 1);
  ads->EarnReward(v);
  Run(0.5f);
  EXPECT_EQ(first, 1) << "the refused request did not replace the one on screen";
  EXPECT_EQ(second, 0);
}

TEST_F(AdControllerTest, InterstitialShowsWhenLoadedAndIsRequestedAgainAfterClose) {
  AdId i = ads->Latest(AdFormat::Interstitial);
  c->ShowInterstitialAd();
  EXPECT_EQ(ads->CountCalls("show"), 0) << "not loaded: nothing shown";
  ads->CompleteLoad(i);
  Frame();
  c->ShowInterstitialAd();
  EXPECT_TRUE(ads->IsShowing(i));
  // Counted before closing, so only the request caused by the close makes the difference of one.
  int loadsBefore = ads->CountCalls("load interstitial");
  ads->Close(i);
  Frame();
  EXPECT_EQ(ads->CountCalls("load interstitial"), loadsBefore + 1);
  c->ShowInterstitialAd();
  EXPECT_EQ(ads->CountCalls("show"), 1) << "the new one has not loaded yet";
}

TEST_F(AdControllerTest, NoNetworkIgnoresInterstitialAndBannerButStillShowsAHeldVideo) {
  AdId v = LoadReward();
  OS::Get().SetReachable(false);
  // Clears the calls made by the setup and the load, so the zero below speaks only for the offline
  // requests.
  ads->ClearCalls();
  c->ShowInterstitialAd();
  c->Right_ShowBannerAd();
  EXPECT_EQ(ads->Calls().size(), 0u);
  int calls = 0;
  c->ShowRewardedAd([&](bool) { ++calls; });
  EXPECT_TRUE(ads->IsShowing(v));
}

TEST_F(AdControllerTest, LoadedBannerStaysHiddenUntilShownAndEveryPageReportShowsIt) {
  AdId banner = c->Right_bannerView;
  ASSERT_NE(banner, 0u);
  ads->CompleteLoad(banner);
  Frame();
  EXPECT_FALSE(ads->IsBannerVisible(banner)) << "a fresh banner waits for the next show";
  // Relies on the page types being consecutive with Loading as the last; one added after it would
  // not be covered. Hiding the banner each round makes every report show it by itself.
  for (int p = 0; p <= static_cast<int>(AdManager::PageType::Loading); ++p) {
    c->Right_HideBanner();
    AdManager::instance->RunActions(static_cast<AdManager::PageType>(p), 1, 0);
    EXPECT_TRUE(ads->IsBannerVisible(banner)) << "page type " << p;
  }
}

TEST_F(AdControllerTest, FirstPageReportRequestsTheBannerWhenNoneWasMade) {
  // Started offline: no banner view was requested.
  Engine::Get().Reset();
  // The setup already made its requests online. The engine is reset and the record cleared so the
  // counts below belong to the offline start alone.
  ads->ClearCalls();
  OS::Get().SetReachable(false);
  c = MakeAdObjects();
  EXPECT_EQ(c->Right_bannerView, 0u);
  EXPECT_EQ(ads->CountCalls("load interstitial"), 0);
  EXPECT_EQ(ads->CountCalls("load rewarded"), 1) << "the video is requested anyway";
  OS::Get().SetReachable(true);
  AdManager::instance->RunActions(AdManager::PageType::Pause, 1, 0);
  ASSERT_NE(c->Right_bannerView, 0u);
  ads->CompleteLoad(c->Right_bannerView);
  Frame();
  // The earlier report only requested the banner. A loaded banner stays hidden, so a second report
  // is needed to show it.
  AdManager::instance->RunActions(AdManager::PageType::Store, 1, 0);
  EXPECT_TRUE(ads->IsBannerVisible(c->Right_bannerView));
}

TEST_F(AdControllerTest, ASecondControllerReplacesTheFirst) {
  GoogleAdMobController_Single* old = c;
  // A Ref is kept because the old object is destroyed by the next frame and a bare pointer could
  // not be tested afterwards.
  Ref<GameObject> oldObj = old->gameObject();
  GameObject* g = Make("AdController2");
  auto* c2 = g->AddComponent<GoogleAdMobController_Single>();
  g->SetActive(true);
  EXPECT_EQ(GoogleAdMobController_Single::instance, c2);
  Frame();
  EXPECT_FALSE(oldObj);
}

}  // namespace
