// Rules every hand-built level keeps, checked on the loaded level scene: a goal,
// its scripts beside it, and a drop count that stays light on a phone.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Services.h"
#include "game/GameEnums.h"
#include "flow/GameManager.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/store/settings.h"
#include "puzzle/PipeConnector.h"
#include "puzzle/WaterTrigger.h"

using namespace pf;

namespace {

TEST(LevelAssets, EveryLayoutHasAGoalASolutionAndFewerThan400Drops) {
  Engine::Get().Reset();
  SettingsStore::Close();
  SetLogToStderr(false);
  InstallGameServices(true);
  engine().SetInputHook([] { Input().BeginFrame(); });
  ASSERT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
  const int levels = static_cast<int>(GameManager::Instance->levelsList.size());
  ASSERT_GE(levels, 12);
  for (int n = 1; n <= levels; ++n) {
    Settings().SetInt(GameEnums::levelsCompleted, n);
    ASSERT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    for (int i = 0; i < 90; ++i) engine().Frame(1.0f / 60);  // blocks of drops are filled at start
    GameObject* layout = GameManager::Instance->CurrentLayout();
    ASSERT_NE(layout, nullptr) << n;
    EXPECT_NE(layout->GetComponentInChildren<WaterTrigger>(), nullptr) << "level " << n << " has no goal";
    int drops = 0;
    engine().ForEachObject([&](GameObject* g) {
      if (g->activeInHierarchy() && (g->layer() == 9 || g->layer() == 11 || g->layer() == 12) &&
          g->GetComponent<Rigidbody2D>())
        ++drops;
    });
    // A pipe level's water comes from the hose, shut until the player first bends it.
    if (!layout->GetComponentInChildren<PipeConnector>()) {
      EXPECT_GT(drops, 0) << "level " << n;
    }
    EXPECT_LT(drops, 400) << "level " << n;
    char name[64];
    std::snprintf(name, sizeof name, "level_%03d.solution", n);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(PINFISH_SOURCE_DIR) / "assets" / "levels" / name)) << name;
  }
  Engine::Get().Reset();
  SetLogToStderr(true);
}

}  // namespace
