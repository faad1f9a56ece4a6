// Every level played one after another in one run, as a player would: each by its solution,
// then NEXT on the level-complete page (and PLAY in the menu scene after level 5). Every
// completion pays its coins, however quickly NEXT is pressed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "flow/GameManager.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/render/scene_renderer.h"
#include "platform/store/settings.h"
#include "platform/render/ui_input.h"
#include "support/TestSupport.h"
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
    // A bonus round (the level after 10 and 15) ends on its own page, with its own NEXT.
    const bool bonus = GameManager::isBonusLevel;
    EXPECT_EQ(bonus, level == 11 || level == 16) << "level " << level;
    // Wait for the level-complete page to settle, then press NEXT (or BOSS, whichever is shown).
    auto ready = [] {
      UiHandler* u = GameManager::Instance ? GameManager::Instance->_uiHandler.get() : nullptr;
      if (!u) return false;
      GameObject* bonusNext = u->pages.size() > 5 && u->pages[5] ? u->pages[5]->transform().Find("NextBtn") : nullptr;
      for (GameObject* b : {u->NextLvlBtn.get(), u->bossLvlBtn.get(), bonusNext})
        if (b && b->activeInHierarchy() && b->GetComponent<Button>()->IsInteractable()) return true;
      return false;
    };
    for (int f = 0; f < 12 * 60 && !ready(); ++f) engine().Frame(1.0f / 60);
    ASSERT_TRUE(ready()) << "level " << level;
    for (int f = 0; f < 60; ++f) engine().Frame(1.0f / 60);  // the score has been counted
    // A level pays 1.5 times its score of 50 to 100; a bonus round 100 and 10 a second left of 30.
    EXPECT_GE(GameManager::coinsCollected, bonus ? 110 : 75) << "level " << level;
    EXPECT_LE(GameManager::coinsCollected, bonus ? 400 : 148) << "level " << level;
    paid += GameManager::coinsCollected;
    UiHandler* ui = GameManager::Instance->_uiHandler.get();
    ASSERT_NE(ui, nullptr);
    // The fifth counted completion brings the fish-unlock pop-up over the page: "Later".
    if (GameObject* popup = engine().Find("Page6"); popup && popup->activeInHierarchy()) {
      ASSERT_TRUE(script.Parse("0 tap LaterBtn", err)) << err;
      sceneStart = Time().unscaledTime;
      for (int f = 0; f < 30; ++f) engine().Frame(1.0f / 60);
    }
    std::string button = bonus || ui->NextLvlBtn->activeSelf() ? "NextBtn" : "BossBtn";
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

// The same road through the real executable, in one run with one script: levels 1 to 6 by their
// solutions, NEXT (BOSS after the fourth) on each level-complete page, PLAY in the menu scene.
TEST(WholeGame, OneHeadlessRunWithOneScriptPlaysLevelsOneToSix) {
  std::ostringstream script;
  for (int level = 1; level <= 6; ++level) {
    char path[256];
    std::snprintf(path, sizeof path, "%s/assets/levels/level_%03d.solution", PINFISH_SOURCE_DIR, level);
    std::ifstream f(path);
    ASSERT_TRUE(f) << path;
    script << f.rdbuf() << "\n";
    if (level == 5) script << "17.5 tap LaterBtn\n";  // the fish-unlock pop-up of the fifth completion
    script << "18 tap " << (level == 4 ? "BossBtn" : "NextBtn") << "\n";
    if (level < 6) script << "18 scene\n";
    if (level == 5) script << "1.5 tap PlayBtn\n1.5 scene\n";
  }
  test::TempDir d;
  const std::string file = d.str() + "/road.script";
  std::ofstream(file) << script.str();
  test::RunResult r = test::RunPinfish("--headless --level 1 --script " + file + " --seconds 112 --data-dir " + d.str() +
                                       " --dump-state " + d.str() + "/s.json");
  ASSERT_EQ(r.code, 0) << r.out;
  for (int level = 1; level <= 6; ++level)
    EXPECT_NE(r.out.find("level " + std::to_string(level) + ": won"), std::string::npos) << level << "\n" << r.out;
  std::ifstream f(d.str() + "/s.json");
  nlohmann::json s = nlohmann::json::parse(f, nullptr, false);
  ASSERT_FALSE(s.is_discarded());
  const nlohmann::json& st = s["settings"];
  EXPECT_EQ(st["challangesDone"]["value"], 7);
  EXPECT_EQ(st["MenuActivated"]["value"], 1);
  // Six payouts of 75 to 148 coins each.
  int coins = st["totalCoins"]["value"].get<int>();
  EXPECT_GE(coins, 6 * 75);
  EXPECT_LE(coins, 6 * 148);
}

}  // namespace
