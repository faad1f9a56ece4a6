// The goal bowl: drops counted through real trigger contacts, the win at half
// the water, the stars, the lava failure and the one verdict per level.
#include "puzzle/GoalHazardFixture.h"

using namespace pf;

namespace {

class GoalTest : public GoalHazardFixture {};

struct Threshold {
  int total;
  int winsAt;
};
class GoalThresholdTest : public GoalHazardFixture, public ::testing::WithParamInterface<Threshold> {};

TEST_P(GoalThresholdTest, WonWhenHalfTheWaterHasArrived) {
  const Threshold c = GetParam();
  BuildScene(c.total, 0);
  StartLevel();
  EXPECT_EQ(WaterTrigger::totalWaterDrops, c.total);
  SendWater(c.winsAt - 1);
  EXPECT_EQ(WaterTrigger::waterDropsFilled, c.winsAt - 1);
  EXPECT_FALSE(WaterTrigger::isSuccess);
  EXPECT_TRUE(GameManager::gameActive);
  EXPECT_FALSE(FishHappy());

  SendWater(1);
  EXPECT_TRUE(WaterTrigger::isSuccess);
  EXPECT_FALSE(GameManager::gameActive);  // pins stop at once
  EXPECT_TRUE(FishHappy());
  AudioSource* s2 = sound->SOURCE2.get();
  EXPECT_TRUE(s2->isPlaying());
  EXPECT_EQ(s2->clipName, "win");
}

INSTANTIATE_TEST_SUITE_P(Drops, GoalThresholdTest,
                         ::testing::Values(Threshold{20, 10}, Threshold{13, 7}, Threshold{1, 1}, Threshold{3, 2}));

struct StarCase {
  int filled;  // drops in the bowl when the stars are worked out (of 20)
  int stars;
};
class GoalStarsTest : public GoalHazardFixture, public ::testing::WithParamInterface<StarCase> {};

TEST_P(GoalStarsTest, StarsFromTheShareAfterTwoSecondsShownHalfASecondApart) {
  const StarCase c = GetParam();
  BuildScene(20, 0);
  StartLevel();
  SendWater(10);
  ASSERT_TRUE(WaterTrigger::isSuccess);
  double won = Time().time;
  SendWater(c.filled - 10);  // late drops still count towards the stars

  RunUntil([&] { return Time().time >= won + 1.95; });
  EXPECT_FALSE(stars[0]->activeSelf());
  RunUntil([&] { return Time().time >= won + 2.05; });
  EXPECT_EQ(UIHandlerBase::starsCollected, c.stars);
  EXPECT_TRUE(stars[0]->activeSelf());
  EXPECT_FALSE(stars[1]->activeSelf());
  RunUntil([&] { return Time().time >= won + 2.55; });
  EXPECT_TRUE(stars[1]->activeSelf());
  RunUntil([&] { return Time().time >= won + 3.05; });
  EXPECT_EQ(stars[2]->activeSelf(), c.stars == 3);

  RunUntil([] { return GameManager::verdict != GameManager::Verdict::None; }, 2);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_NEAR(GameManager::verdictTime, won + (c.stars == 3 ? 3.5 : 3.0), 0.05);
  EXPECT_EQ(GameManager::completesCount, 1);
}

INSTANTIATE_TEST_SUITE_P(Of20, GoalStarsTest,
                         ::testing::Values(StarCase{10, 2}, StarCase{13, 2}, StarCase{14, 3}, StarCase{20, 3}));

TEST_F(GoalTest, CountsOnlyActiveBodiesAndForgetsDropsOfTheFirstSecond) {
  BuildScene(12, 0);
  std::vector<GameObject*> drops = waterRoot->transform().children();
  drops[10]->SetActive(false);
  drops[11]->GetComponent<Rigidbody2D>()->SetEnabled(false);
  StartController();
  Run(0.3);
  Send(drops[0]);
  Send(drops[1]);
  EXPECT_EQ(WaterTrigger::waterDropsFilled, 2);
  EXPECT_FALSE(WaterTrigger::isSuccess);  // nothing to judge before the count
  Run(1.0);
  EXPECT_EQ(WaterTrigger::totalWaterDrops, 10);
  EXPECT_EQ(WaterTrigger::waterDropsFilled, 0);
  // The two early drops stay in the bowl and are not counted again.
  SendWater(4);
  EXPECT_EQ(WaterTrigger::waterDropsFilled, 4);
  EXPECT_FALSE(WaterTrigger::isSuccess);
  SendWater(1);
  EXPECT_TRUE(WaterTrigger::isSuccess);
}

TEST_F(GoalTest, EveryWaterDropMakesItsOwnSplashWhereItEnters) {
  BuildScene(20, 0);
  StartLevel();
  std::vector<Vec2> spots;
  for (int i = 0; i < 3; ++i) {
    GameObject* d = NextParked(waterRoot);
    spots.push_back(BowlSpot(sent_));
    d->transform().SetPosition(spots.back());
    sent_++;
    engine().Frame(1.0f / 60);
    engine().Frame(1.0f / 60);
  }
  std::vector<GameObject*> splashes = Copies("SplashFX");
  ASSERT_EQ(splashes.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(splashes[i]->transform().position().x, spots[i].x, 0.05f);
    EXPECT_NEAR(splashes[i]->transform().position().y, spots[i].y, 0.3f);
  }
  ASSERT_TRUE(goal->splash);
  EXPECT_EQ(goal->splash->gameObject(), splashes[2]);
  EXPECT_TRUE(goal->splash->isPlaying());
}

TEST_F(GoalTest, FiveLavaDropsNeverFailTheSixthFailsOneSecondLater) {
  BuildScene(20, 8);
  StartLevel();
  EXPECT_EQ(WaterTrigger::totalLavarDrops, 8);
  SendLava(5);
  Run(2);
  EXPECT_EQ(goal->lavaDropsFilled, 5);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  EXPECT_TRUE(GameManager::gameActive);
  EXPECT_FALSE(FishSad());

  SendLava(1);
  double sixth = Time().time;
  EXPECT_TRUE(goal->isFailed);
  EXPECT_TRUE(FishSad());  // very sad at once
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  RunUntil([] { return GameManager::verdict != GameManager::Verdict::None; }, 2);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  EXPECT_NEAR(GameManager::verdictTime, sixth + 1.0, 0.05);
  EXPECT_FALSE(GameManager::gameActive);
  Run(0.4);
  EXPECT_TRUE(pageFail->activeSelf());

  // A lost bowl cannot be won afterwards.
  SendWater(20);
  EXPECT_EQ(WaterTrigger::waterDropsFilled, 20);
  EXPECT_FALSE(WaterTrigger::isSuccess);
  Run(5);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  EXPECT_EQ(GameManager::completesCount, 0);
  EXPECT_FALSE(pageComplete->activeSelf());
  EXPECT_EQ(Vibrations(), 1);
}

// Lava arriving after the win neither hands over a second verdict (failing a won level) nor
// starts the level-complete sequence a second time.
TEST_F(GoalTest, LavaAfterTheWinNeitherFailsNorCompletesTwice) {
  BuildScene(20, 8);
  StartLevel();
  SendWater(10);
  ASSERT_TRUE(WaterTrigger::isSuccess);
  SendLava(8);
  EXPECT_EQ(goal->lavaDropsFilled, 8);
  EXPECT_FALSE(goal->isFailed);
  EXPECT_FALSE(FishSad());
  Run(4);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_EQ(GameManager::completesCount, 1);
  PressF();  // the developer shortcut does not start it again either
  Run(4);
  EXPECT_EQ(GameManager::completesCount, 1);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_EQ(Vibrations(), 0);
  EXPECT_FALSE(pageFail->activeSelf());
  EXPECT_TRUE(pageComplete->activeSelf());
  // The level-complete screen cleared the water counts (lava total stays).
  EXPECT_EQ(WaterTrigger::totalWaterDrops, 0);
  EXPECT_EQ(WaterTrigger::waterDropsFilled, 0);
  EXPECT_EQ(WaterTrigger::totalLavarDrops, 8);
}

TEST_F(GoalTest, ALevelLostElsewhereIsNotWonByTheWaterThatFollows) {
  BuildScene(20, 0);
  StartLevel();
  gm->LevelFail();  // as an enemy touching the fish does
  SendWater(20);
  Run(5);
  EXPECT_FALSE(WaterTrigger::isSuccess);
  EXPECT_FALSE(FishHappy());
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  EXPECT_EQ(GameManager::completesCount, 0);
}

TEST_F(GoalTest, KeyFCompletesTheLevelAtOnce) {
  BuildScene(20, 0);
  StartLevel();
  PressF();
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_EQ(GameManager::completesCount, 1);
  PressF();
  Run(0.1);
  EXPECT_EQ(GameManager::completesCount, 1);
}

}  // namespace
