// The fish page's RANDOM and X in the shipped level scene: RANDOM picks only among the fish the
// player owns and shows the pick; X dips the page to black, then gives the level back, once.
// The page's preview and the NEW FISH pop-up show each fish as the levels draw it.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "ads/AdManager.h"
#include "app/Services.h"
#include "economy/UpgradeHandler.h"
#include "flow/GameManager.h"
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "game/LevelState.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "puzzle/FishesHandler.h"
#include "support/TestSupport.h"
#include "ui/UiHandler.h"

using namespace pf;

namespace {

class FishPageControlsTest : public test::SceneTest {
 protected:
  UpgradeHandler* OpenCollection(const std::vector<bool>& owned) {
    InstallGameServices(true);
    ArrayPrefs::SetBoolArray("vehicleBought", owned);
    Settings().SetInt(GameEnums::levelsCompleted, 3);
    EXPECT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    Run(1.1);
    // A director to hear the page's action reports (the start-up scene's, elsewhere).
    engine().CreateObject("AdManager")->AddComponent<AdManager>();
    Click("/Canvas/InGame/FishBtn");
    Run(0.5);
    return engine().FindObjectOfType<UpgradeHandler>(true);
  }
  static void Click(const std::string& path) {
    GameObject* o = engine().Find(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<Button>()->Click();
  }
  static size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
};

TEST_F(FishPageControlsTest, RandomPicksOnlyOwnedFishAndShowsThePick) {
  std::vector<bool> owned(9, false);
  owned[0] = owned[4] = owned[7] = true;
  UpgradeHandler* up = OpenCollection(owned);
  ASSERT_NE(up, nullptr);
  std::set<int> seen;
  for (int i = 0; i < 30; ++i) {
    Click("/Canvas/FishSelect/RandomBtn");
    Run(0.05);
    const int f = FishesHandler::selectedFish;
    ASSERT_TRUE(f >= 0 && f < 9 && owned[static_cast<size_t>(f)]) << "picked fish " << f << ", not owned";
    seen.insert(f);
    EXPECT_EQ(UpgradeHandler::selectUpgrade, f) << "the page browses to the pick";
    const auto& preview = up->fishPreview->transform().children();
    for (size_t k = 0; k < preview.size(); ++k) EXPECT_EQ(preview[k]->activeSelf(), static_cast<int>(k) == f) << k;
    EXPECT_TRUE(up->selectBtn->activeSelf()) << "an owned fish is selected, not bought";
  }
  EXPECT_GT(seen.size(), 1u);
}

TEST_F(FishPageControlsTest, XDipsToBlackThenGivesTheLevelBackOnce) {
  UpgradeHandler* up = OpenCollection(std::vector<bool>(9, false));
  ASSERT_NE(up, nullptr);
  UiHandler* ui = GameManager::Instance->_uiHandler.get();
  Image* black = up->blackScreen.get();
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->color.a, 0.0f);
  ClearLogHistory();
  Click("/Canvas/FishSelect/CloseBtn");
  Click("/Canvas/FishSelect/CloseBtn");  // a second tap during the fade
  Run(0.05);
  EXPECT_TRUE(ui->pages[3]->activeSelf()) << "the page dips to black before it goes";
  EXPECT_GT(black->color.a, 0.0f);
  Run(0.2);
  EXPECT_FALSE(ui->pages[3]->activeSelf());
  EXPECT_TRUE(ui->pages[0]->activeSelf());
  EXPECT_TRUE(LevelState::gameActive);
  EXPECT_EQ(Count(LogHistory(), "action report 3 "), 1u) << "closed once:\n" << LogHistory();
  // Opened again, it opens clear.
  Click("/Canvas/InGame/FishBtn");
  Run(0.1);
  EXPECT_TRUE(ui->pages[3]->activeSelf());
  EXPECT_EQ(black->color.a, 0.0f);
}

// Every drawn part of a level fish (body, fins, markings, eye; not its mood faces) appears in
// the picture with the same name and colour.
TEST_F(FishPageControlsTest, ThePreviewAndTheNewFishPopUpShowTheLevelFish) {
  UpgradeHandler* up = OpenCollection(std::vector<bool>(9, true));
  ASSERT_NE(up, nullptr);
  FishesHandler* level = GameManager::Instance ? GameManager::Instance->currentFHandler.get() : nullptr;
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->fishes.size(), 9u);
  UiHandler* ui = GameManager::Instance->_uiHandler.get();
  ASSERT_NE(ui, nullptr);
  FishesHandler* unlock = ui->pages.at(6)->GetComponent<FishesHandler>();
  ASSERT_NE(unlock, nullptr);
  const auto& popUpFish = unlock->fishes;
  ASSERT_EQ(popUpFish.size(), 9u);
  auto Parts = [](GameObject* fish) {
    std::set<std::pair<std::string, uint32_t>> out;
    auto key = [](const Color& c) {
      auto b = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
      return b(c.r) << 24 | b(c.g) << 16 | b(c.b) << 8 | b(c.a);
    };
    for (SpriteRenderer* s : fish->GetComponentsInChildren<SpriteRenderer>(true)) {
      bool face = false;
      for (GameObject* o = s->gameObject(); o && o != fish; o = o->transform().parent()) face = face || o->name == "Face";
      if (!face) out.emplace(s->gameObject()->name, key(s->color));
    }
    for (Image* i : fish->GetComponentsInChildren<Image>(true)) out.emplace(i->gameObject()->name, key(i->color));
    return out;
  };
  for (int i = 0; i < 9; ++i) {
    auto want = Parts(level->fishes[static_cast<size_t>(i)].get());
    ASSERT_GE(want.size(), 4u) << i;
    GameObject* preview = up->fishPreview->transform().children().at(static_cast<size_t>(i));
    GameObject* popUp = popUpFish.at(static_cast<size_t>(i)).get();
    ASSERT_NE(popUp, nullptr) << i;
    for (GameObject* pic : {preview, popUp}) {
      auto have = Parts(pic);
      for (const auto& part : want) EXPECT_TRUE(have.count(part)) << pic->name << " of " << (pic == preview ? "the preview" : "NEW FISH") << " lacks " << part.first;
    }
  }
}

}  // namespace
