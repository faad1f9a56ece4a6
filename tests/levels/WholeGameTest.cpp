// Every level played one after another in one run, as a player would: each by its solution,
// then NEXT on the level-complete page (and PLAY in the menu scene after level 5). Every
// completion pays its coins, however quickly NEXT is pressed.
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

TEST(WholeGame, EveryLevelPlaysOneAfterAnotherThroughTheNextButton) {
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
  long paid = 0;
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
    // Wait for the level-complete page to settle, then press NEXT (or BOSS, whichever is shown).
    auto ready = [] {
      UiHandler* u = GameManager::Instance ? GameManager::Instance->_uiHandler.get() : nullptr;
      if (!u) return false;
      for (GameObject* b : {u->NextLvlBtn.get(), u->bossLvlBtn.get()})
        if (b && b->activeInHierarchy() && b->GetComponent<Button>()->IsInteractable()) return true;
      return false;
    };
    for (int f = 0; f < 12 * 60 && !ready(); ++f) engine().Frame(1.0f / 60);
    ASSERT_TRUE(ready()) << "level " << level;
    for (int f = 0; f < 60; ++f) engine().Frame(1.0f / 60);  // the score has been counted
    EXPECT_GE(GameManager::coinsCollected, 75) << "level " << level;
    EXPECT_LE(GameManager::coinsCollected, 148) << "level " << level;
    paid += GameManager::coinsCollected;
    UiHandler* ui = GameManager::Instance->_uiHandler.get();
    ASSERT_NE(ui, nullptr);
    // The fifth counted completion brings the fish-unlock pop-up over the page: "Later".
    if (GameObject* popup = engine().Find("Page6"); popup && popup->activeInHierarchy()) {
      ASSERT_TRUE(script.Parse("0 tap LaterBtn", err)) << err;
      sceneStart = Time().unscaledTime;
      for (int f = 0; f < 30; ++f) engine().Frame(1.0f / 60);
    }
    std::string button = ui->NextLvlBtn->activeSelf() ? "NextBtn" : "BossBtn";
    ASSERT_TRUE(script.Parse("0 tap " + button, err)) << err;
    sceneStart = Time().unscaledTime;
    std::string before = engine().ActiveSceneName();
    for (int f = 0; f < 3 * 60; ++f) engine().Frame(1.0f / 60);
    // NEXT on level 5 reaches the menu scene once; its PLAY leads back into the levels.
    if (level == 5) {
      ASSERT_EQ(engine().ActiveSceneName(), "MenuScene");
      EXPECT_EQ(Settings().GetInt("MenuActivated"), 1);
      ASSERT_TRUE(script.Parse("0 tap PlayBtn", err)) << err;
      sceneStart = Time().unscaledTime;
      for (int f = 0; f < 2 * 60; ++f) engine().Frame(1.0f / 60);
      ASSERT_EQ(engine().ActiveSceneName(), "MainGame_New");
      ui = GameManager::Instance->_uiHandler.get();
    }
    // After more than five counted completions NEXT opens the fish selection in the same
    // scene behind which the next level already started: close it.
    if (GameObject* fish = engine().Find("FishSelect"); fish && fish->activeInHierarchy()) {
      ASSERT_TRUE(script.Parse("0 tap CloseBtn", err)) << err;
      sceneStart = Time().unscaledTime;
      for (int f = 0; f < 60; ++f) engine().Frame(1.0f / 60);
    }
    EXPECT_EQ(Settings().GetInt(GameEnums::totalCoins), paid) << "after level " << level;
    if (level == levels) {
      EXPECT_TRUE(ui->comingSoonPopup->activeSelf());
      EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), levels);
    } else {
      EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), level + 1);
    }
  }
  EXPECT_EQ(won, levels);
  // The level after 10 was a bonus; the one after it counted up again.
  EXPECT_FALSE(GameManager::isBonusLevel);
  Engine::Get().Reset();
  SetLogToStderr(true);
}

}  // namespace
