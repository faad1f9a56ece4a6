// Clock rewards on a pinned wall clock: the stamps, the 24-hour rule, the seven-day page and
// the two pop-ups, driven the way the director and the player drive them.
#include "economy/DailyGiftPage.h"
#include "economy/DailyRewardHandler.h"
#include "economy/DateController.h"
#include "economy/OfflineEarningsPage.h"
#include "services/StoreManager.h"

#include "../ui/UiTestScene.h"
#include "platform/time/clock.h"

using namespace pf;

namespace {

constexpr double kHour = 3600.0;

class ClockRewardsTest : public UiTestScene {
 protected:
  GoogleAdMobController_Single* adc = nullptr;
  DateController* clock = nullptr;

  void SetUp() override {
    UiTestScene::SetUp();
    StoreManager::ResetRunState();
    DeviceClock::SetFixedTime(UnixFromCalendar(2027, 1, 1, 9, 0, 0), 3600);
    adc = MakeAdObjects();
    GameObject* c = Make("Clock");
    clock = c->AddComponent<DateController>();
    c->SetActive(true);
    engine().Frame(1.0f / 60);  // its first frame: the first-launch stamps
  }
  void TearDown() override {
    DeviceClock::UseSystemTime();
    StoreManager::ResetRunState();
    UiTestScene::TearDown();
  }
  static void Jump(double hours) { DeviceClock::Jump(hours * kHour); }
  static int Coins() { return StoreManager::GetCoins(); }
  AdId LoadVideo() {
    AdId id = ads->Latest(AdFormat::Rewarded);
    ads->CompleteLoad(id);
    engine().Frame(1.0f / 60);
    return id;
  }
  void WatchVideo(AdId v) {
    ads->EarnReward(v);
    ads->Close(v);
    engine().Frame(1.0f / 60);
  }

  // The seven-day page as the level scene holds it.
  DailyRewardHandler* MakeSevenDayPage() {
    GameObject* holder = Make("DailyReward");
    auto* h = holder->AddComponent<DailyRewardHandler>();
    GameObject* page = Make("Page", holder);
    h->MainObj = page;
    for (int i = 0; i < 7; ++i) {
      GameObject* day = Make("Day" + std::to_string(i), page, true);
      h->DaysCanvasGroup.push_back(day->AddComponent<CanvasGroup>());
      h->TickMarks.push_back(Make("Tick", day));
      h->SelectedRoundObj.push_back(Make("Selected", day));
      h->Particles.push_back(Make("Particles", day));
    }
    h->ClaimBtn = Make("Claim", page, true)->AddComponent<Button>();
    h->DoubleRewardBtn = Make("Double", page, true)->AddComponent<Button>();
    holder->SetActive(true);
    return h;
  }
  template <class P>
  P* MakePopUp(const char* name) {
    GameObject* holder = Make(name);
    auto* p = holder->AddComponent<P>();
    GameObject* page = Make("Page", holder);
    p->Page = page;
    p->PopUp = Make("PopUp", page, true);
    p->ClaimDouble = Make("ClaimDouble", p->PopUp.get(), true);
    p->Claim = Make("Claim", p->PopUp.get(), true);
    holder->SetActive(true);
    return p;
  }
};

TEST_F(ClockRewardsTest, StampsAreTheSavedFormatAndTheFirstLaunchMakesTheRewardDue) {
  // The instant 2024-01-01 00:00 UTC, taken on a device an hour east of UTC.
  DeviceClock::SetFixedTime(UnixFromCalendar(2024, 1, 1), 3600);
  clock->SetDailyGiftLastTime();
  EXPECT_EQ(Settings().GetString("DailyGiftLastTime"), "-8584975396854775808");

  // A fresh install: the offline stamp is now, the daily one a day old.
  Settings().DeleteAll();
  DateController::StampFirstLaunch();
  EXPECT_EQ(clock->GetTimeSpanDifference_OfflineEarnings().ticks, 0);
  EXPECT_DOUBLE_EQ(clock->GetTimeSpanDifference_DailyGift().TotalHours(), 24.0);
  EXPECT_EQ(clock->currentDate_DailyGift.hour, 1);  // local time of the query
  // A second start changes nothing.
  Jump(2);
  DateController::StampFirstLaunch();
  EXPECT_DOUBLE_EQ(clock->GetTimeSpanDifference_DailyGift().TotalHours(), 26.0);
}

TEST_F(ClockRewardsTest, TheDailyRuleIsTwentyFourHoursAndAClockSetBackWaitsForTheStamp) {
  struct Case {
    double hoursAfterStamp;
    bool due;
  };
  const Case cases[] = {{23.9, false}, {23.999, false}, {24.0, true}, {30, true}, {-5, false}};
  for (const Case& c : cases) {
    clock->SetDailyGiftLastTime();
    Jump(c.hoursAfterStamp);
    TimeSpan span = clock->GetTimeSpanDifference_DailyGift();
    EXPECT_NEAR(span.TotalHours(), c.hoursAfterStamp, 1e-9);
    EXPECT_EQ(DateController::IsDailyRewardDue(span), c.due) << c.hoursAfterStamp;
    Jump(-c.hoursAfterStamp);
  }
  // Set back three hours: due only 24 hours after the stamp, that is 27 hours of device time on.
  clock->SetDailyGiftLastTime();
  Jump(-3);
  EXPECT_LT(clock->GetTimeSpanDifference_DailyGift().ticks, 0);
  Jump(26.9);
  EXPECT_FALSE(DateController::IsDailyRewardDue(clock->GetTimeSpanDifference_DailyGift()));
  Jump(0.1);
  EXPECT_TRUE(DateController::IsDailyRewardDue(clock->GetTimeSpanDifference_DailyGift()));
}

TEST_F(ClockRewardsTest, BadStoredStampsCountAsNowOnceAndNeverPay) {
  const char* bad[] = {"", "yesterday", "12abc", "-1", "99999999999999999999", "3155378976000000000"};
  for (const char* text : bad) {
    Settings().SetString("DailyGiftLastTime", text);
    ClearLogHistory();
    EXPECT_EQ(clock->GetTimeSpanDifference_DailyGift().ticks, 0) << text;
    EXPECT_NE(LogHistory().find("is not a time stamp"), std::string::npos) << text;
    // Repaired: the next query reads a real stamp and logs nothing.
    ClearLogHistory();
    Jump(1);
    EXPECT_NEAR(clock->GetTimeSpanDifference_DailyGift().TotalHours(), 1.0, 1e-9) << text;
    EXPECT_EQ(LogHistory().find("is not a time stamp"), std::string::npos) << text;
  }
  // A missing stamp (the offline one present) is kept as now, so it comes due after a day.
  Settings().DeleteKey("DailyGiftLastTime");
  EXPECT_EQ(clock->GetTimeSpanDifference_DailyGift().ticks, 0);
  Jump(24);
  EXPECT_TRUE(DateController::IsDailyRewardDue(clock->GetTimeSpanDifference_DailyGift()));
}

TEST_F(ClockRewardsTest, SevenDayPageShowsTheCalendarAndPaysEachDayOnce) {
  DailyRewardHandler* page = MakeSevenDayPage();
  Settings().SetInt("RewardDay", 2);
  page->Open();
  EXPECT_TRUE(page->MainObj->activeSelf());
  EXPECT_EQ(page->DayForReward, 2);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(page->TickMarks[i]->activeSelf(), i < 2) << i;
    EXPECT_FLOAT_EQ(page->DaysCanvasGroup[i]->alpha, i > 2 ? 0.5f : 1.0f) << i;
    EXPECT_EQ(page->SelectedRoundObj[i]->activeSelf(), i == 2) << i;
  }
  Jump(30);
  page->ClaimBtnClick();
  page->ClaimBtnClick();        // double tap
  page->ClaimDoubleBtnClick();  // then the other button
  EXPECT_EQ(Coins(), 250);
  EXPECT_EQ(Settings().GetInt("RewardDay"), 3);
  EXPECT_TRUE(page->TickMarks[2]->activeSelf());
  EXPECT_TRUE(page->Particles[2]->activeSelf());
  EXPECT_FALSE(page->ClaimBtn->IsInteractable());
  EXPECT_EQ(clock->GetTimeSpanDifference_DailyGift().ticks, 0) << "the claim stamps the clock";
  Run(1.9f);
  EXPECT_TRUE(page->MainObj->activeSelf());
  Run(0.2f);
  EXPECT_FALSE(page->MainObj->activeSelf()) << "closes two seconds after the claim";

  // Opened again in the same run: claimable again; the double claim pays twice day 3.
  page->Open();
  EXPECT_TRUE(page->ClaimBtn->IsInteractable());
  EXPECT_TRUE(page->DoubleRewardBtn->IsInteractable());
  page->ClaimDoubleBtnClick();
  EXPECT_EQ(Coins(), 250 + 600);
  EXPECT_EQ(Settings().GetInt("RewardDay"), 4);
}

TEST_F(ClockRewardsTest, AfterTheSeventhDayANewWeekBeginsAndDamagedDaysReadAsDayZero) {
  DailyRewardHandler* page = MakeSevenDayPage();
  const std::pair<int, int> cases[] = {{6, 6}, {7, 0}, {8, 0}, {-1, 0}, {1000000, 0}};
  for (auto [stored, day] : cases) {
    Settings().SetInt("RewardDay", stored);
    page->Open();
    EXPECT_EQ(page->DayForReward, day) << stored;
  }
  Settings().SetInt("RewardDay", 7);
  page->Open();
  page->ClaimBtnClick();
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(Settings().GetInt("RewardDay"), 1);
  // A designer table shorter than the week pays nothing for the missing days instead of reading past it.
  page->DailyRewards = {100, 200};
  Settings().SetInt("RewardDay", 5);
  page->Open();
  page->ClaimBtnClick();
  EXPECT_EQ(Coins(), 100);
}

TEST_F(ClockRewardsTest, DirectorOpensTheWeekByTheClockAndAClockMovedBackAndForthPaysEachDayOnce) {
  DailyRewardHandler* page = MakeSevenDayPage();
  AdManager* director = AdManager::instance;
  ASSERT_NE(director, nullptr);
  // First install: due at once, day 0.
  director->RunActions(AdManager::PageType::InGame, 1, 0);
  ASSERT_TRUE(page->MainObj->activeSelf());
  EXPECT_EQ(page->DayForReward, 0);
  page->ClaimBtnClick();
  Run(2.5f);
  ASSERT_FALSE(page->MainObj->activeSelf());

  // 23.9 hours later: nothing; at 24 hours: day 1.
  Jump(23.9);
  director->RunActions(AdManager::PageType::InGame, 1, 0);
  EXPECT_FALSE(page->MainObj->activeSelf());
  Jump(0.1);
  director->RunActions(AdManager::PageType::Menu, 1, 0);
  ASSERT_TRUE(page->MainObj->activeSelf());
  EXPECT_EQ(page->DayForReward, 1);
  page->ClaimBtnClick();
  Run(2.5f);

  // The player sets the clock back two days, then forward again: nothing extra is paid.
  int coins = Coins();
  Jump(-48);
  director->RunActions(AdManager::PageType::InGame, 1, 0);
  EXPECT_FALSE(page->MainObj->activeSelf());
  Jump(48);
  director->RunActions(AdManager::PageType::InGame, 1, 0);
  EXPECT_FALSE(page->MainObj->activeSelf());
  EXPECT_EQ(Coins(), coins);
  Jump(24);
  director->RunActions(AdManager::PageType::InGame, 1, 0);
  EXPECT_TRUE(page->MainObj->activeSelf());
  EXPECT_EQ(page->DayForReward, 2);
}

TEST_F(ClockRewardsTest, DailyGiftAddsTheExtraRewardToPlainAndVideoClaimsAndOpensOnceADay) {
  auto* gift = MakePopUp<DailyGiftPage>("DailyGift");
  gift->RewardValueTxt = Make("Value", gift->PopUp.get(), true)->AddComponent<Text>();
  gift->CloseBtn = Make("Close", gift->PopUp.get(), true);
  AdManager::instance->RewardToWatchAnotherVideo = 50;
  AdManager::instance->DailyBonus = 1000;
  // First install: the shared stamp is a day old, so the gift may open; opening stamps the clock.
  gift->Open();
  ASSERT_TRUE(gift->IsOpen());
  EXPECT_EQ(gift->CoinsCount, 1000);
  EXPECT_EQ(gift->RewardValueTxt->text, "1000");
  EXPECT_EQ(clock->GetTimeSpanDifference_DailyGift().ticks, 0);
  EXPECT_FLOAT_EQ(gift->PopUp->transform().localPosition().x, -1000.0f);
  Run(3);
  EXPECT_NEAR(gift->PopUp->transform().localPosition().x, 0.0f, 1e-3);
  EXPECT_NEAR(gift->CloseBtn->transform().localScale().x, 1.0f, 1e-3);
  gift->ClaimBtnClick();
  gift->ClaimBtnClick();
  EXPECT_EQ(Coins(), 1050);
  EXPECT_EQ(AdManager::instance->lastToast, "1050 coins added successfully");
  Run(1.6f);
  EXPECT_FALSE(gift->IsOpen());

  // Tapping the control again the same day opens nothing.
  gift->Open();
  EXPECT_FALSE(gift->IsOpen());

  // Next day, the video claim: doubled amount plus the extra.
  Jump(24);
  gift->Open();
  ASSERT_TRUE(gift->IsOpen());
  gift->ClaimVideoBtnClick();  // no video ready: nothing happens
  EXPECT_EQ(Coins(), 1050);
  AdId v = LoadVideo();
  gift->ClaimVideoBtnClick();
  WatchVideo(v);
  EXPECT_EQ(Coins(), 1050 + 2050);
  EXPECT_EQ(AdManager::instance->lastToast, "2050 coins added successfully");
  gift->ClaimBtnClick();  // a tap after the video claim pays nothing more
  EXPECT_EQ(Coins(), 3100);
}

TEST_F(ClockRewardsTest, OfflineEarningsAreWholeHoursCappedAtFive) {
  const std::pair<double, int> cases[] = {{3.9, 600}, {8, 1000}, {5, 1000}, {0.99, 0}, {-2, 0}, {1e300, 1000}};
  for (auto [hours, coins] : cases) EXPECT_EQ(OfflineEarningsPage::EarningsFor(hours, 200), coins) << hours;
  EXPECT_EQ(OfflineEarningsPage::EarningsFor(std::nan(""), 200), 0);

  auto* page = MakePopUp<OfflineEarningsPage>("Offline");
  page->CoinsTxt = Make("Coins", page->PopUp.get(), true)->AddComponent<Text>();
  AdManager::instance->RewardToWatchAnotherVideo = 50;
  page->Open(3.9);
  EXPECT_EQ(page->offlineEarningcount, 600);
  EXPECT_EQ(page->CoinsTxt->text, "600");
  EXPECT_EQ(clock->GetTimeSpanDifference_OfflineEarnings().ticks, 0) << "opening stamps the clock";
  AdId v = LoadVideo();
  page->Claim_DoubleClick();
  WatchVideo(v);
  page->ClaimBtnClick();
  EXPECT_EQ(Coins(), 1250);
  Run(1.6f);
  EXPECT_FALSE(page->IsOpen());
}

TEST_F(ClockRewardsTest, DirectorOffersOfflineEarningsAfterAnHourWhenTheWeekIsNotDue) {
  DailyRewardHandler* week = MakeSevenDayPage();
  auto* offline = MakePopUp<OfflineEarningsPage>("Offline");
  AdManager* director = AdManager::instance;
  director->RunActions(AdManager::PageType::InGame, 1, 0);  // first install: the week first
  EXPECT_TRUE(week->MainObj->activeSelf());
  EXPECT_FALSE(offline->IsOpen());
  week->ClaimBtnClick();
  Run(2.5f);
  Jump(0.9);
  director->RunActions(AdManager::PageType::InGame, 1, 0);
  EXPECT_FALSE(offline->IsOpen());
  Jump(7.1);  // eight hours since the install stamp
  director->RunActions(AdManager::PageType::InGame, 1, 0);
  ASSERT_TRUE(offline->IsOpen());
  EXPECT_EQ(offline->offlineEarningcount, 1000);
}

}  // namespace
