/*
 * Exercises AdManager and the ad controller in a fake scene: which pop-up or advert opens for a
 * given level, page, network state and time, and that a waiting caller gets its callback exactly
 * once. The fixtures build the ad objects first and only then read the instances, since those come
 * from the scene. Pages are replaced by static opener hooks that count their calls and return
 * whether they opened. Time moves only as the tests step it with Run or Frame, so delays are
 * checked from both sides.
 */
#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "ads/AdController.h"
#include "game/GameEnums.h"
#include "services/StoreManager.h"
#include "platform/time/clock.h"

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

// Each row fails just one condition for the rate page, so each check is proved on its own.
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
    // Checked before any frame runs: the callback must come from inside the call. The two seconds
    // after it would reveal a delayed second one.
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
  // Brackets the one-second delay: nothing at 0.9 s, open by 1.1 s.
  Run(0.9f);
  EXPECT_EQ(opened, 0);
  Run(0.2f);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(calls, 0) << "waits for the rate page to close";
  ad->RatePopupCheckDone();
  // A repeated close must find no callback left to run.
  ad->RatePopupCheckDone();
  EXPECT_EQ(calls, 1);
}

// No opener is set here, so no page will ever report its close; the caller must still be released
// once the delay is over.
TEST_F(AdManagerTest, DueRatePopUpWithoutARatePageStillCallsBack) {
  int calls = 0;
  ad->ShowRatePopWithCallback(5, [&] { ++calls; });
  Run(1.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(AdManagerTest, FishOfferCallbackRunsExactlyOnce) {
  int calls = 0;
  ad->CheckUpgradeUnlockPopup(6, [&] { ++calls; });
  // Whether the check itself or the close runs the callback, the sum must be one.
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

TEST_F(AdManagerTest, AFollowButtonPaysWhatItShowsOnceAndSaysSo) {
  const int before = StoreManager::GetCoins();
  ad->TwitterFollow(50);
  // The pay is due at 2 s: 1.5 s is too early, and 1.5 + 0.7 = 2.2 s is past it.
  Run(1.5f);
  EXPECT_EQ(StoreManager::GetCoins(), before) << "paid two seconds after the link opens";
  Run(0.7f);
  EXPECT_EQ(StoreManager::GetCoins(), before + 50);
  EXPECT_EQ(ad->lastToast, "50 coins added successfully");
  ad->FBLike(0);  // a button with no amount pays nothing
  Run(2.5f);
  EXPECT_EQ(StoreManager::GetCoins(), before + 50);
}

TEST_F(AdManagerTest, NavigationCountersCountVisits) {
  ad->RunActions(AdManager::PageType::LvlSelection, 1, 0);
  ad->RunActions(AdManager::PageType::LvlSelection, 1, 0);
  // Two visits are expected to read 3, so the stored number is not the plain number of calls made
  // here.
  EXPECT_EQ(Settings().GetInt("LevelsPageNavigationCount", 0), 3);
  EXPECT_EQ(ad->PageNavigateCount, 3);
}

}  // namespace

namespace {

// Counts how often each kind of pop-up opens, through hooks that report success.
class PacingTest : public UiTestScene {
 protected:
  AdManager* ad = nullptr;
  Ad_Configs* cfg = nullptr;
  int gift = 0, unlock = 0, rate = 0, share = 0, daily = 0, menuAd = 0;
  void SetUp() override {
    UiTestScene::SetUp();
    MakeAdObjects();
    ad = AdManager::instance;
    cfg = &ad->Config();
    // Needed although the members start at zero: one test calls SetUp a second time on the same
    // fixture.
    gift = unlock = rate = share = daily = menuAd = 0;
    AdManager::GiftBoxOpener = [this] { ++gift; return true; };
    AdManager::WatchToUnlockOpener = [this] { ++unlock; return true; };
    AdManager::RatePageOpener = [this] { ++rate; return true; };
    AdManager::SharePageOpener = [this] { ++share; return true; };
    AdManager::DailyRewardCheck = [this] { ++daily; };
    AdManager::MenuAdOpener = [this] { ++menuAd; return true; };
  }
  void TearDown() override {
    // The hooks are static while their lambdas capture this fixture, or locals of a test, so they
    // must be cleared before those go away.
    AdManager::GiftBoxOpener = nullptr;
    AdManager::WatchToUnlockOpener = nullptr;
    AdManager::SharePageOpener = nullptr;
    AdManager::DailyRewardCheck = nullptr;
    AdManager::MenuAdOpener = nullptr;
    AdManager::WatchVideoUpgradeOpener = nullptr;
    UiTestScene::TearDown();
  }
};

TEST_F(PacingTest, LevelEndPagesOpenThePopUpsOfTheirLevel) {
  // The lists overlap on purpose: level 5 is in both the rating and sharing lists, level 3 in both
  // the gift and fish offer lists. That shows which pop-up wins, as only one may open per page.
  cfg->RatingPopInLevels = {2, 5};
  cfg->SharingPopInLevels = {5, 8};
  cfg->GiftPopInLevels = {3};
  cfg->WatchToUnlockPopList_LC = {3, 4};
  cfg->WatchToUnlockPopList_LF = {6};
  struct Case {
    const char* what;
    AdManager::PageType page;
    int level;
    bool reachable;
    int usedOffer;
    int rate, share, gift, unlock;
  };
  using P = AdManager::PageType;
  const Case cases[] = {
      {"rating level: the rate page at once", P::LCPage, 2, true, 0, 1, 0, 0, 0},
      {"rating and sharing level: only the rate page", P::LCPage, 5, true, 0, 1, 0, 0, 0},
      {"sharing level", P::LCPage, 8, true, 0, 0, 1, 0, 0},
      {"gift and fish offer level: only the gift", P::LCPage, 3, true, 0, 0, 0, 1, 0},
      {"fish offer level", P::LCPage, 4, true, 0, 0, 0, 0, 1},
      {"fish offer already used", P::LCPage, 4, true, 1, 0, 0, 0, 0},
      {"no network: nothing", P::LCPage, 2, false, 0, 0, 0, 0, 0},
      {"failed level with an offer (the used flag is not asked)", P::LFPage, 6, true, 1, 0, 0, 0, 1},
      {"failed level without", P::LFPage, 4, true, 0, 0, 0, 0, 0},
      {"pause page: nothing", P::Pause, 2, true, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so the expected numbers are per call and not running totals.
    rate = share = gift = unlock = 0;
    OS::Get().SetReachable(c.reachable);
    Settings().SetInt("UpgradeSingleItemWatch", c.usedOffer);
    ad->RunActions(c.page, c.level, 0);
    // No time has passed since RunActions: on this path the rate page opens at once, unlike the
    // delayed ShowRatePopWithCallback.
    EXPECT_EQ(rate, c.rate) << c.what;
    EXPECT_EQ(share, c.share) << c.what;
    EXPECT_EQ(gift, c.gift) << c.what;
    EXPECT_EQ(unlock, c.unlock) << c.what;
  }
  // Rated players are not asked again: the sharing rule takes over.
  OS::Get().SetReachable(true);
  // Level 5 again, which gave the rate page in the table: once rated, the same call falls through
  // to sharing.
  Settings().SetString("IsRated", "true");
  rate = share = 0;
  ad->RunActions(P::LCPage, 5, 0);
  EXPECT_EQ(rate, 0);
  EXPECT_EQ(share, 1);
}

TEST_F(PacingTest, MenuAdvertOpensOncePerRunThenTheDailyCheckRuns) {
  ad->MenuAdTexture = "Art/menu_ad.png";
  cfg->IsMenuAdOn = 1;
  ad->RunActions(AdManager::PageType::Menu, 1, 0);
  ad->RunActions(AdManager::PageType::Menu, 1, 0);
  EXPECT_EQ(menuAd, 1);
  // The first menu visit went to the advert, so only the second ran the daily check.
  EXPECT_EQ(daily, 1);
  ad->RunActions(AdManager::PageType::InGame, 1, 0);
  EXPECT_EQ(daily, 2) << "a level start runs the daily check too";
  // Without a picture the menu advert counts as off.
  PacingTest::TearDown();
  // Rebuilding the scene stands in for a new run: the counters are zero again and the menu advert
  // may open once more. Only the missing picture holds it back, and the daily check runs on the
  // first visit instead.
  PacingTest::SetUp();
  AdManager::instance->Config().IsMenuAdOn = 1;
  AdManager::instance->RunActions(AdManager::PageType::Menu, 1, 0);
  EXPECT_EQ(menuAd, 0);
  EXPECT_EQ(daily, 1);
}

TEST_F(PacingTest, CallbacksRunExactlyOnceEvenWhenANewRequestComesFirst) {
  cfg->RatingPopInLevels = {2};
  cfg->Watchvideoupgradelevelcomplete = {5};
  int first = 0, second = 0;
  ad->ShowRatePopWithCallback(2, [&] { ++first; });
  ad->ShowRatePopWithCallback(2, [&] { ++second; });  // the rate page of the first never closed
  // The second request releases the first caller at once instead of dropping its callback.
  EXPECT_EQ(first, 1);
  Run(1.1f);
  ad->RatePopupCheckDone();
  ad->RatePopupCheckDone();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1);

  int offers = 0, done = 0;
  AdManager::WatchVideoUpgradeOpener = [&](int) { ++offers; return true; };
  ad->CheckUpgradeUnlockPopup(4, [&] { ++done; });
  EXPECT_EQ(done, 1) << "not an offer level";
  ad->CheckUpgradeUnlockPopup(5, [&] { ++done; });
  EXPECT_EQ(offers, 1);
  EXPECT_EQ(done, 1) << "waits for the offer to close";
  ad->UpgradeUnlockPopupCheckDone();
  ad->UpgradeUnlockPopupCheckDone();
  EXPECT_EQ(done, 2);
  // An opener that returns false will never report a close, so the callback must run straight
  // away, taking done from 2 to 3.
  AdManager::WatchVideoUpgradeOpener = [&](int) { return false; };  // the offer declines
  ad->CheckUpgradeUnlockPopup(5, [&] { ++done; });
  EXPECT_EQ(done, 3);
}

TEST_F(PacingTest, InterstitialsWaitForTheFirstAdvertLevelAndRestBetween) {
  auto* c = GoogleAdMobController_Single::instance;
  cfg->AdStartFromlvl = 4;
  cfg->AdDelay = 120;
  // Set a full AdDelay back, so the rest time is already over at the start and only the level can
  // hold the first advert.
  cfg->LastAdShownTime = -120;
  auto loadOne = [&] {
    // Falls back to the latest request when the controller holds no interstitial. The frame after
    // CompleteLoad lets the result reach the controller.
    AdId i = c->interstitialAd ? c->interstitialAd : ads->Latest(AdFormat::Interstitial);
    ads->CompleteLoad(i);
    engine().Frame(1.0f / 60);
    return i;
  };
  AdId i = loadOne();
  Settings().SetInt(GameEnums::levelsCompleted, 3);
  c->ShowInterstitialAd();
  EXPECT_FALSE(ads->IsShowing(i)) << "level 3 is before the first advert level";
  Settings().SetInt(GameEnums::levelsCompleted, 4);
  c->ShowInterstitialAd();
  EXPECT_TRUE(ads->IsShowing(i));
  ads->Close(i);
  engine().Frame(1.0f / 60);
  AdId j = loadOne();
  ASSERT_NE(j, i);
  // Counted from the last advert: 60 s is short of the 120 s delay, and 60 + 61 = 121 s is past
  // it.
  Run(60);
  c->ShowInterstitialAd();
  EXPECT_FALSE(ads->IsShowing(j)) << "a minute after the last one";
  Run(61);
  c->ShowInterstitialAd();
  EXPECT_TRUE(ads->IsShowing(j)) << "two minutes after the last one";
}

TEST_F(PacingTest, ActionsRequestTheRewardOnceAndShowTheLaunchAdvertOnce) {
  GameObject* b = Make("Bookkeeping");
  auto* book = b->AddComponent<AdController>();
  b->SetActive(true);
  cfg->RotationVideoAdsList = {1, 2};
  ad->SetInitialAdIndex();
  EXPECT_EQ(book->possibleRewardedRequestTypeCount, 2);
  cfg->M_Ad_ButtonAction = Ad_Configs::DefaultActions();
  cfg->SetActionActive(AdManager::Actiontype::Launch_Ad, true);
  auto* c = GoogleAdMobController_Single::instance;
  AdId i = ads->Latest(AdFormat::Interstitial);
  ads->CompleteLoad(i);
  engine().Frame(1.0f / 60);
  // Taken after loading, so the check further down counts only what the launch action sends.
  int sdkCalls = static_cast<int>(ads->Calls().size());
  ad->RunActions(AdManager::Actiontype::Launch_Ad, 1, 0);
  EXPECT_TRUE(ads->IsShowing(c->interstitialAd));
  EXPECT_FALSE(cfg->ActionActive(AdManager::Actiontype::Launch_Ad)) << "the launch advert shows once per run";
  using T = AdController::AdType;
  // The list {1, 2} gives Admob, then Unity. Both attempts are booked, yet the call count shows
  // that neither reached the SDK.
  EXPECT_EQ(book->rewardAttempts, (std::vector<T>{T::Admob, T::Unity})) << "one cycle, at most two attempts";
  EXPECT_EQ(static_cast<int>(ads->Calls().size()), sdkCalls + 1) << "only the interstitial show reached the SDK";
  ad->RunActions(AdManager::Actiontype::Menu_Play, 1, 0);
  EXPECT_EQ(book->rewardAttempts.size(), 2u) << "the reward video is requested by the first action only";

  cfg->RotationVideoAdsList = {3, 1};
  ad->SetInitialAdIndex();
  // The order follows the list, 3 being IronSource and 1 Admob, while the possible request count
  // is 1 here against 2 for the first list.
  EXPECT_EQ(book->Rewarded_Pref_Order, (std::vector<T>{T::IronSource, T::Admob}));
  EXPECT_EQ(book->possibleRewardedRequestTypeCount, 1);
}

TEST_F(PacingTest, AppOpenAdvertExpiresFourHoursAfterLoading) {
  DeviceClock::SetFixedTime(1.8e9);
  auto* c = GoogleAdMobController_Single::instance;
  ads->CompleteLoad(c->appOpenAd);
  engine().Frame(1.0f / 60);
  EXPECT_TRUE(c->IsAppOpenAdAvailable());
  // One second past four hours: 14401 s. The fixed clock makes the age exact.
  DeviceClock::AdvanceFixedTime(4 * 3600 + 1);
  EXPECT_FALSE(c->IsAppOpenAdAvailable());
  c->ShowAppOpenAd();
  EXPECT_FALSE(ads->IsShowing(c->appOpenAd));
  // The clock is shared static state, so the fixed time must not leak into later tests.
  DeviceClock::UseSystemTime();
}

}  // namespace
