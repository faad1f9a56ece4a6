// What a HINT grade costs on the real level scene: the first is free; the later ones wait for a
// reward video where one is ready and come only when it pays out; with none ready they are free.
#include <gtest/gtest.h>

#include <memory>

#include "ads/GoogleAdMobController_Single.h"
#include "app/Services.h"
#include "flow/GameManager.h"
#include "game/GameEnums.h"
#include "platform/ads/ads_fake.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/render/ui_input.h"
#include "platform/store/settings.h"
#include "ui/LevelSelectionHandler.h"
#include "ui/PlanHints.h"

using namespace pf;

namespace {

class PlanHintsCostTest : public ::testing::Test {
 protected:
  FakeAdsService* ads = nullptr;
  void SetUp() override {
    Engine::Get().StartRun();
    SettingsStore::Close();
    SetLogToStderr(false);
    InstallGameServices(true);
    auto f = std::make_unique<FakeAdsService>();
    ads = f.get();
    InstallAds(std::move(f));
    engine().SetInputHook([] {
      Input().BeginFrame();
      RouteUiPointer();
    });
  }
  void TearDown() override {
    Engine::Get().Reset();
    SetLogToStderr(true);
  }
  static void Run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds * 60 + 0.5); i < n; ++i) engine().Frame(1.0f / 60);
  }
  // The level scene of level 9 in play, with (or without) the ad controller holding a video.
  PlanHints* Load(bool videoReady) {
    if (videoReady) {
      GameObject* g = engine().CreateObject("AdController");
      g->SetActive(false);
      auto* c = g->AddComponent<GoogleAdMobController_Single>();
      c->_rewarded_VideoAd_ID = "unit/rewarded";
      engine().DontDestroyOnLoad(g);
      g->SetActive(true);
      Run(1.0 / 60);
      ads->CompleteLoad(ads->Latest(AdFormat::Rewarded));
    }
    Settings().SetInt(GameEnums::levelsCompleted, 9);
    EXPECT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    Run(1.3);
    EXPECT_TRUE(PlanHints::Instance && PlanHints::Instance->HasPlan());
    return PlanHints::Instance;
  }
};

TEST_F(PlanHintsCostTest, LaterGradesWaitForTheirVideoWhereOneIsReady) {
  PlanHints* h = Load(true);
  ASSERT_TRUE(h);
  ASSERT_TRUE(GoogleAdMobController_Single::instance && GoogleAdMobController_Single::instance->IsRewardedAdReady());
  h->NextGrade();
  EXPECT_EQ(h->grade(), 1) << "the first grade is free";
  EXPECT_EQ(ads->CountCalls("show"), 0);
  const AdId video = ads->Latest(AdFormat::Rewarded);
  h->NextGrade();
  EXPECT_EQ(h->grade(), 1) << "grade two waits for its video";
  ASSERT_TRUE(ads->IsShowing(video));
  h->NextGrade();  // a second tap while the video plays asks for nothing more
  ads->Close(video);  // closed before the reward: nothing given
  Run(0.2);
  EXPECT_EQ(h->grade(), 1);
  const AdId second = ads->Latest(AdFormat::Rewarded);
  ads->CompleteLoad(second);
  Run(0.1);
  h->NextGrade();
  ASSERT_TRUE(ads->IsShowing(second));
  ads->EarnReward(second);
  ads->Close(second);
  Run(0.2);
  EXPECT_EQ(h->grade(), 2);
  EXPECT_EQ(h->Shown().items().size(), 2u);  // a ring per step of level 9's plan
}

TEST_F(PlanHintsCostTest, WithNoVideoEveryGradeIsFree) {
  PlanHints* h = Load(false);
  ASSERT_TRUE(h);
  h->NextGrade();
  h->NextGrade();
  EXPECT_EQ(h->grade(), 2);
  EXPECT_EQ(h->Shown().items().size(), 2u);  // a ring per step of level 9's plan
}

}  // namespace
