// The pop-up arbiter: one overlay at a time, the rest in priority order, adverts skipped, a
// level end's budget, and a new player's first level left uncovered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/store/settings.h"
#include "services/PopUpArbiter.h"

using namespace pf;
using K = PopUpArbiter::Kind;

namespace {

// Sends requests for fake pages to the arbiter and checks which one opens and when. Every request
// carries an opener and a probe that tells whether the page is still up. A test closes a page by
// clearing its flag, and the arbiter acts on that at its next Tick, which NextFrame drives.
class PopUpArbiterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SettingsStore::Close();
    SetLogToStderr(false);
  }
  // A fake page: opening records it, closing is the test's.
  struct Page {
    bool open = false;
    int opened = 0;
  };
  // Both lambdas hold the page by reference and may be called long after the request, so a Page
  // must outlive its wait. True means it opened at once.
  bool Ask(K k, Page& p) {
    return PopUpArbiter::Request(
        k, [&p] { p.open = true; ++p.opened; return true; }, [&p] { return p.open; });
  }
  void NextFrame() {
    // No engine frames run here, so the frame counter is moved on by hand before the tick.
    ++Time().frame;
    PopUpArbiter::Tick();
  }
};

TEST_F(PopUpArbiterTest, OneAtATimeTheRestByPriorityAndAdvertsAreSkipped) {
  Page share, offline, daily, advert;
  EXPECT_TRUE(Ask(K::Share, share));
  // Asked before the daily reward, so request order alone would give the wrong winner.
  EXPECT_FALSE(Ask(K::OfflineEarnings, offline));
  EXPECT_FALSE(Ask(K::DailyReward, daily));
  EXPECT_FALSE(Ask(K::Interstitial, advert)) << "no advert over a pop-up";
  NextFrame();
  EXPECT_FALSE(offline.open || daily.open);
  share.open = false;
  NextFrame();
  EXPECT_TRUE(daily.open) << "the daily reward comes before the offline earnings";
  EXPECT_FALSE(offline.open);
  daily.open = false;
  NextFrame();
  EXPECT_TRUE(offline.open);
  offline.open = false;
  NextFrame();
  EXPECT_EQ(advert.opened, 0) << "a skipped advert never comes back";
  EXPECT_EQ(PopUpArbiter::Current(), "");
}

TEST_F(PopUpArbiterTest, ALevelEndShowsItsBudgetAndTheRestWaitForTheNextLevelEnd) {
  Page gift, rate, share, coins;
  PopUpArbiter::LevelEnded();
  PopUpArbiter::LevelEndPageShown();
  ASSERT_TRUE(Ask(K::GiftBox, gift));
  // The gift box is still open, so this request and the next one wait. The gift and the rate page
  // then use up the budget of two.
  Ask(K::Rate, rate);
  Ask(K::Share, share);
  gift.open = false;
  Ask(K::CoinsAdded, coins);  // the gift's coins: announced at once, outside the budget
  NextFrame();
  EXPECT_TRUE(coins.open);
  coins.open = false;
  NextFrame();
  EXPECT_TRUE(rate.open);
  rate.open = false;
  NextFrame();
  EXPECT_FALSE(share.open) << "the budget of two is spent";
  PopUpArbiter::LevelStarted();
  NextFrame();
  EXPECT_FALSE(share.open) << "never in the middle of play";
  EXPECT_TRUE(PopUpArbiter::IsWaiting(K::Share));
  PopUpArbiter::LevelEnded();
  PopUpArbiter::LevelEndPageShown();
  NextFrame();
  EXPECT_TRUE(share.open);
}

TEST_F(PopUpArbiterTest, ANewPlayersFirstLevelIsUncoveredAndAdvertsWaitTenMinutesOfPlay) {
  PopUpArbiter::FirstStart();
  Page daily, advert;
  EXPECT_TRUE(PopUpArbiter::FirstLevelShield());
  EXPECT_FALSE(Ask(K::DailyReward, daily));
  NextFrame();
  EXPECT_FALSE(daily.open);
  PopUpArbiter::LevelEnded();
  NextFrame();
  EXPECT_FALSE(daily.open) << "not over the finish, before the level-end page";
  PopUpArbiter::LevelEndPageShown();
  NextFrame();
  EXPECT_TRUE(daily.open);
  daily.open = false;
  EXPECT_FALSE(Ask(K::Interstitial, advert));
  // One second past the limit. The advert refused above was dropped, so it is requested anew.
  PopUpArbiter::AddPlayTime(PopUpArbiter::AdvertFreePlaySeconds() + 1);
  EXPECT_TRUE(Ask(K::Interstitial, advert));
  EXPECT_FALSE(PopUpArbiter::NewPlayer());
}

}  // namespace
