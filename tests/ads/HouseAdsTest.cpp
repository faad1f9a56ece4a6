/*
 * Runs the house ad service inside a UI test scene and checks what a player and a caller would
 * notice: events, overlay objects, banner visibility and rewards. A test first calls Install,
 * which hands a service to the scene and keeps a raw pointer to it, then loads an ad with the
 * recording listener. Run lets time pass, so each wait is chosen against the short durations set
 * in Quick. The events vector is shared by all listeners of one test.
 */
#include "platform/ads/ads_house.h"

#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

class HouseAdsTest : public UiTestScene {
 protected:
  HouseAdsService* house = nullptr;
  std::vector<AdEvent::Type> events;
  void Install(HouseAdsService::Config cfg) {
    auto h = std::make_unique<HouseAdsService>(cfg);
    // Taken before the move below, which leaves h empty; from then on house does not own the
    // service.
    house = h.get();
    InstallAds(std::move(h));
    house->SetEventsOnMainThread(true);
  }
  AdListener Record() {
    return [this](const AdEvent& e) { events.push_back(e.type); };
  }
  bool Saw(AdEvent::Type t) const { return std::find(events.begin(), events.end(), t) != events.end(); }
  static HouseAdsService::Config Quick() {
    HouseAdsService::Config c;
    c.loadDelay = 0.5f;
    c.rewardedSeconds = 3;
    c.interstitialSeconds = 2;
    return c;
  }
};

TEST_F(HouseAdsTest, RewardedVideoGrantsOnlyWhenWatchedToTheEnd) {
  Install(Quick());
  AdId v = house->Load(AdFormat::Rewarded, "unit/r", Record());
  EXPECT_FALSE(house->CanShow(v));
  // Passes the 0.5 s load delay, so CanShow was false just before.
  Run(0.6f);
  ASSERT_TRUE(Saw(AdEvent::Type::Loaded));
  house->Show(v);
  GameObject* overlay = house->ViewObject(v);
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(overlay->GetComponent<Canvas>(), nullptr);
  EXPECT_GE(overlay->GetComponent<Canvas>()->sortingOrder, 30000) << "above every page";
  // Stops short of the 3 s video; the next 0.6 s brings the total to 3.1 s, past its end.
  Run(2.5f);
  EXPECT_FALSE(Saw(AdEvent::Type::EarnedReward));
  Run(0.6f);
  EXPECT_TRUE(Saw(AdEvent::Type::EarnedReward));
  house->PressClose(v);
  Run(0.1f);
  EXPECT_TRUE(Saw(AdEvent::Type::Closed));
  EXPECT_FALSE(house->ViewObject(v));
  EXPECT_FALSE(house->CanShow(v)) << "an advert is shown once";
}

TEST_F(HouseAdsTest, SkippedVideoClosesWithoutReward) {
  Install(Quick());
  AdId v = house->Load(AdFormat::Rewarded, "unit/r", Record());
  Run(0.6f);
  house->Show(v);
  Run(1);
  house->PressClose(v);
  // Long enough to outlast the 3 s video, so a countdown still running after the close would show
  // up as a reward.
  Run(5);
  EXPECT_TRUE(Saw(AdEvent::Type::Closed));
  EXPECT_FALSE(Saw(AdEvent::Type::EarnedReward));
}

TEST_F(HouseAdsTest, InterstitialCloseControlWaitsForTheCountdown) {
  Install(Quick());
  AdId i = house->Load(AdFormat::Interstitial, "unit/i", Record());
  Run(0.6f);
  house->Show(i);
  Run(0.1f);
  GameObject* close = house->ViewObject(i)->transform().Find("Close");
  ASSERT_NE(close, nullptr);
  EXPECT_FALSE(close->activeSelf());
  house->PressClose(i);
  EXPECT_NE(house->ViewObject(i), nullptr) << "cannot close during the countdown";
  // With the 0.1 s above this makes 2.1 s, just over the 2 s countdown.
  Run(2);
  EXPECT_TRUE(close->activeSelf());
  close->GetComponent<Button>()->Click();
  Run(0.1f);
  EXPECT_TRUE(Saw(AdEvent::Type::Closed));
}

TEST_F(HouseAdsTest, FillRateEmptyUnitAndNetworkDecideLoads) {
  struct Case {
    const char* what;
    float fill;
    const char* unit;
    bool reachable;
    bool loads;
  };
  const Case cases[] = {
      {"filled", 1, "u", true, true},
      {"no fill", 0, "u", true, false},
      {"no unit id", 1, "", true, false},
      {"offline", 1, "u", false, false},
  };
  for (const Case& c : cases) {
    auto cfg = Quick();
    cfg.fillRate = c.fill;
    Install(cfg);
    OS::Get().SetReachable(c.reachable);
    // Without this, a Loaded event from an earlier case would satisfy Saw in a later one.
    events.clear();
    AdId id = house->Load(AdFormat::Interstitial, c.unit, Record());
    Run(0.6f);
    EXPECT_EQ(Saw(AdEvent::Type::Loaded), c.loads) << c.what;
    EXPECT_EQ(Saw(AdEvent::Type::FailedToLoad), !c.loads) << c.what;
    EXPECT_EQ(house->CanShow(id), c.loads) << c.what;
  }
}

TEST_F(HouseAdsTest, BannerStripShowsAndHides) {
  Install(Quick());
  AdId b = house->CreateBanner("unit/b", BannerSize::Banner, AdAnchor::Bottom, Record());
  house->LoadBanner(b);
  EXPECT_FALSE(house->IsBannerVisible(b));
  Run(0.6f);
  EXPECT_TRUE(house->IsBannerVisible(b));
  house->HideBanner(b);
  EXPECT_FALSE(house->IsBannerVisible(b));
  house->ShowBanner(b);
  EXPECT_TRUE(house->IsBannerVisible(b));
  house->DestroyBanner(b);
  EXPECT_FALSE(house->IsBannerVisible(b));
}

TEST_F(HouseAdsTest, ControllerPlaysAHouseVideoEndToEnd) {
  Install(Quick());
  GoogleAdMobController_Single* c = MakeAdObjects();
  Run(0.6f);
  int rewarded = 0;
  c->ShowRewardedAd([&](bool r) { rewarded += r ? 1 : 0; });
  Run(3.2f);
  EXPECT_EQ(rewarded, 1);
  // The callback must not grant a second time once the video is over.
  Run(5);
  EXPECT_EQ(rewarded, 1);
}

}  // namespace
