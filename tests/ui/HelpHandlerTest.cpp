// Tutorial hints: which level shows which hint, and a pulled pin retiring it for good.
#include <gtest/gtest.h>

#include <string>

#include "game/ArrayPrefs.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"
#include "ui/HelpHandler.h"

using namespace pf;

namespace {

class HelpHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SettingsStore::Close();
  }
  void TearDown() override { Engine::Get().Reset(); }

  // A level scene's handler with its eight hints, all showing as a designer might leave them.
  HelpHandler* NewHandler(int hints = 8) {
    GameObject* root = engine().CreateObject("HelpHandler");
    auto* h = root->AddComponent<HelpHandler>();
    for (int i = 0; i < hints; ++i) h->helps.push_back(engine().CreateObject("Help" + std::to_string(i), root));
    return h;
  }
  static int Shown(const HelpHandler* h) {
    int shown = -1;
    for (size_t i = 0; i < h->helps.size(); ++i)
      if (h->helps[i]->activeSelf()) {
        EXPECT_EQ(shown, -1) << "at most one hint at a time";
        shown = static_cast<int>(i);
      }
    return shown;
  }
  // What a pulled pin does.
  static void PullAPin() {
    if (HelpHandler::Instance) HelpHandler::Instance->FinishHelp();
  }
};

TEST_F(HelpHandlerTest, EachHintBelongsToItsLevel) {
  struct Case { int level, hint; };
  const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, -1}, {5, 3}, {6, -1}, {9, 6}, {10, -1},
                        {11, 4}, {12, -1}, {20, -1}, {21, 5}, {22, -1}, {30, 7}, {31, -1}, {0, -1}};
  HelpHandler* h = NewHandler();
  for (const Case& c : cases) {
    LevelSelectionHandler::currentLevel = c.level;
    h->ShowHelps();
    EXPECT_EQ(Shown(h), c.hint) << "level " << c.level;
  }
}

TEST_F(HelpHandlerTest, LevelOneHintShowsOnceAndNeverAfterAPinIsPulled) {
  HelpHandler* h = NewHandler();
  ASSERT_EQ(HelpHandler::Instance, h);
  h->ShowHelps();
  EXPECT_EQ(Shown(h), 0);
  PullAPin();
  EXPECT_EQ(Shown(h), -1);
  EXPECT_EQ(Settings().GetInt("help1", 0), 1);
  EXPECT_TRUE(ArrayPrefs::GetBool("help1"));
  EXPECT_FALSE(Settings().HasKey("help2")) << "only hints on screen are marked seen";

  // Replaying level 1 in a fresh level scene shows nothing; later pins change nothing.
  Engine::Get().Reset();
  EXPECT_EQ(HelpHandler::Instance, nullptr);
  h = NewHandler();
  h->ShowHelps();
  EXPECT_EQ(Shown(h), -1);
  PullAPin();
  EXPECT_EQ(Shown(h), -1);

  // Level 2's hint is still due.
  LevelSelectionHandler::currentLevel = 2;
  h->ShowHelps();
  EXPECT_EQ(Shown(h), 1);
}

TEST_F(HelpHandlerTest, AnUnfinishedHintReturnsNextTime) {
  LevelSelectionHandler::currentLevel = 5;
  HelpHandler* h = NewHandler();
  h->ShowHelps();
  EXPECT_EQ(Shown(h), 3);
  Engine::Get().Reset();  // the level was left without pulling a pin
  h = NewHandler();
  h->ShowHelps();
  EXPECT_EQ(Shown(h), 3);
  EXPECT_FALSE(Settings().HasKey("help4"));
}

TEST_F(HelpHandlerTest, OnlyAStoredOneCountsAsSeen) {
  LevelSelectionHandler::currentLevel = 3;
  HelpHandler* h = NewHandler();
  for (int stored : {0, 2, -1}) {
    Settings().SetInt("help3", stored);
    h->ShowHelps();
    EXPECT_EQ(Shown(h), 2) << stored;
  }
  Settings().SetString("help3", "1");
  h->ShowHelps();
  EXPECT_EQ(Shown(h), 2) << "a damaged flag is not a seen hint";
}

TEST_F(HelpHandlerTest, MissingHintsAreSkipped) {
  HelpHandler* h = NewHandler(2);  // a layout built with fewer hints than levels
  LevelSelectionHandler::currentLevel = 21;
  h->ShowHelps();
  EXPECT_EQ(Shown(h), -1);
  Destroy(h->helps[0].get());
  Engine::Get().Frame(1.0f / 60);
  LevelSelectionHandler::currentLevel = 1;
  h->ShowHelps();
  PullAPin();
  EXPECT_FALSE(Settings().HasKey("help1"));
}

}  // namespace
