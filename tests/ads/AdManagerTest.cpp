#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"

#include "../ui/UiTestScene.h"

using namespace pf;

namespace {

class AdManagerTest : public UiTestScene {
 protected:
  AdManager* ad = nullptr;
  void SetUp() override {
    UiTestScene::SetUp();
    MakeAdObjects();
    ad = AdManager::instance;
    ad->Config().RatingPopInLevels = {2, 5};
  }
};

TEST_F(AdManagerTest, RateCallbackRunsBeforeReturnWhenNoPopUpIsDue) {
  struct Case {
    const char* what;
    int level;
    bool reachable;
    const char* rated;
  };
  const Case cases[] = {
      {"level not in the rating list", 3, true, "false"},
      {"no network", 2, false, "false"},
      {"already rated", 2, true, "true"},
  };
  int opened = 0;
  AdManager::RatePageOpener = [&] { ++opened; return true; };
  for (const Case& c : cases) {
    OS::Get().SetReachable(c.reachable);
    Settings().SetString("IsRated", c.rated);
    int calls = 0;
    ad->ShowRatePopWithCallback(c.level, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << c.what;
    Run(2);
    EXPECT_EQ(calls, 1) << c.what;
  }
  EXPECT_EQ(opened, 0);
}

TEST_F(AdManagerTest, DueRatePageOpensAfterTheDelayAndItsCloseCallsBackOnce) {
  int opened = 0, calls = 0;
  AdManager::RatePageOpener = [&] { ++opened; return true; };
  ad->ShowRatePopWithCallback(2, [&] { ++calls; });
  Run(0.9f);
  EXPECT_EQ(opened, 0);
  Run(0.2f);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(calls, 0) << "waits for the rate page to close";
  ad->RatePopupCheckDone();
  ad->RatePopupCheckDone();
  EXPECT_EQ(calls, 1);
}

TEST_F(AdManagerTest, DueRatePopUpWithoutARatePageStillCallsBack) {
  int calls = 0;
  ad->ShowRatePopWithCallback(5, [&] { ++calls; });
  Run(1.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(AdManagerTest, FishOfferCallbackRunsExactlyOnce) {
  int calls = 0;
  ad->CheckUpgradeUnlockPopup(6, [&] { ++calls; });
  ad->UpgradeUnlockPopupCheckDone();
  EXPECT_EQ(calls, 1);
}

TEST_F(AdManagerTest, SocialLinksOpenAndRememberTheButton) {
  ad->YoutubeSubscribe(0);
  EXPECT_EQ(OS::Get().Requests().back(), std::string("open ") + AdManager::kYoutubeLink);
  EXPECT_EQ(Settings().GetString("YoutubeUsed", ""), "true");
  ad->InstagramFollow(50);
  EXPECT_EQ(Settings().GetString("InstagramUsed", ""), "true");
  ad->ShowToast("100 coins added successfully");
  EXPECT_EQ(ad->lastToast, "100 coins added successfully");
}

TEST_F(AdManagerTest, NavigationCountersCountVisits) {
  ad->RunActions(AdManager::PageType::LvlSelection, 1, 0);
  ad->RunActions(AdManager::PageType::LvlSelection, 1, 0);
  EXPECT_EQ(Settings().GetInt("LevelsPageNavigationCount", 0), 3);
  EXPECT_EQ(ad->PageNavigateCount, 3);
}

}  // namespace
