// The twelve levels played one after another in one run, as a player would:
// each by its solution, then NEXT on the level-complete page.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "game/GameManager.h"
#include "game/LevelSelectionHandler.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/render.h"
#include "platform/scene_renderer.h"
#include "platform/settings.h"
#include "platform/ui_input.h"
#include "ui/UiHandler.h"

using namespace pf;

namespace {

TEST(WholeGame, TwelveLevelsPlayOneAfterAnotherThroughTheNextButton) {
  Engine::Get().StartRun();
  SettingsStore::Close();
  SetLogToStderr(false);
  InstallGameServices(true);

  InputScript script;
  double sceneStart = 0;
  std::string scene;
  engine().SetInputHook([&] {
    script.Feed(Time().unscaledTime - sceneStart, [](const std::string& n, Vec2& p) { return SceneRenderer::ScreenPointOf(n, p); });
    Input().BeginFrame();
    RouteUiPointer();
  });
  ASSERT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
  const int levels = static_cast<int>(GameManager::Instance->levelsList.size());
  int won = 0;
  for (int level = 1; level <= levels; ++level) {
    ASSERT_EQ(LevelSelectionHandler::currentLevel, level);
    char path[256];
    std::snprintf(path, sizeof path, "%s/assets/levels/level_%03d.solution", PINFISH_SOURCE_DIR, level);
    std::string err;
    ASSERT_TRUE(script.LoadFile(path, err)) << err;
    sceneStart = Time().unscaledTime;
    bool verdict = false;
    for (int f = 0; f < 40 * 60 && !verdict; ++f) {
      engine().Frame(1.0f / 60);
      verdict = GameManager::verdict != GameManager::Verdict::None;
    }
    ASSERT_EQ(GameManager::verdict, GameManager::Verdict::Won) << "level " << level;
    ++won;
    // Wait for the level-complete page, then press NEXT (or BOSS, whichever is shown).
    for (int f = 0; f < 6 * 60; ++f) engine().Frame(1.0f / 60);
    UiHandler* ui = GameManager::Instance->_uiHandler.get();
    ASSERT_NE(ui, nullptr);
    std::string button = ui->NextLvlBtn->activeSelf() ? "NextBtn" : "BossBtn";
    ASSERT_TRUE(script.Parse("0 tap " + button, err)) << err;
    sceneStart = Time().unscaledTime;
    std::string before = engine().ActiveSceneName();
    for (int f = 0; f < 3 * 60; ++f) engine().Frame(1.0f / 60);
    // After more than five counted completions NEXT opens the fish selection in the same
    // scene behind which the next level already started: close it with PLAY.
    if (GameObject* fish = engine().Find("FishSelect"); fish && fish->activeInHierarchy()) {
      ASSERT_TRUE(script.Parse("0 tap PlayBtn", err)) << err;
      sceneStart = Time().unscaledTime;
      for (int f = 0; f < 60; ++f) engine().Frame(1.0f / 60);
    }
    if (level == levels) {
      EXPECT_TRUE(ui->comingSoonPopup->activeSelf());
      EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), levels);
    } else {
      EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), level + 1);
    }
  }
  EXPECT_EQ(won, levels);
  EXPECT_TRUE(GameManager::isBonusLevel);  // started after level 10
  Engine::Get().Reset();
  SetLogToStderr(true);
}

}  // namespace
