// The "Try again?" nudge on the real level scene: level 2 played in the wrong order
// (water first, into the pit) stands still with no verdict; the prompt must appear,
// go away when something moves again, and never show on a level nobody touched.
#include <gtest/gtest.h>

#include <string>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "flow/GameManager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/scene_renderer.h"
#include "platform/store/settings.h"
#include "platform/render/ui_input.h"

using namespace pf;

namespace {

class StallNudgeScene : public ::testing::Test {
 protected:
  InputScript script;
  double sceneStart = 0;

  void SetUp() override {
    Engine::Get().Reset();
    SettingsStore::Close();
    SetLogToStderr(false);
    InstallGameServices(true);
    engine().SetInputHook([this] {
      script.Feed(Time().unscaledTime - sceneStart,
                  [](const std::string& n, Vec2& p) { return SceneRenderer::ScreenPointOf(n, p); });
      Input().BeginFrame();
      RouteUiPointer();
    });
  }
  void TearDown() override {
    Engine::Get().Reset();
    SetLogToStderr(true);
  }
  void Load(int level, const std::string& input) {
    Settings().SetInt(GameEnums::levelsCompleted, level);
    ASSERT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    std::string err;
    ASSERT_TRUE(script.Parse(input, err)) << err;
    sceneStart = Time().unscaledTime;
  }
  void Run(double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) engine().Frame(1.0f / 60);
  }
  static bool PromptShown() {
    GameObject* p = engine().Find("StallPrompt");
    return p && p->activeInHierarchy();
  }
};

TEST_F(StallNudgeScene, AWastedLevelShowsTheRetryPromptUntilSomethingMoves) {
  // Water first: it runs off the glass lid, past the bowl, and settles there.
  Load(2, "1.5 tap Pin2\n14.0 tap Pin1\n");
  Run(4.0);
  EXPECT_FALSE(PromptShown()) << "the water is still flowing";
  Run(9.5);
  EXPECT_TRUE(PromptShown());
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None) << "a nudge, not a loss";
  Run(0.7);  // the stone's pin slides away
  EXPECT_FALSE(PromptShown());
}

TEST_F(StallNudgeScene, NoPromptBeforeThePlayerActsOrOnTheWayToAWin) {
  Load(2, "");
  Run(12.0);
  EXPECT_FALSE(PromptShown());
  Load(2, "1.5 tap Pin1\n4.0 tap Pin2\n");  // the stone rolls to the lid while we wait
  for (int i = 0; i < 20 && GameManager::verdict == GameManager::Verdict::None; ++i) {
    Run(0.5);
    EXPECT_FALSE(PromptShown());
  }
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
}

}  // namespace
