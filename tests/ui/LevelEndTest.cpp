// The level-end pages, the meters and the fish collection on the real level scene.
#include <gtest/gtest.h>

#include "ads/AdManager.h"

#include "app/Services.h"
#include "services/StoreManager.h"
#include "economy/UpgradeHandler.h"
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "flow/GameManager.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "platform/render/ui_input.h"
#include "puzzle/FishesHandler.h"
#include "ui/UiHandler.h"

using namespace pf;

namespace {

// Much of the level flow lives in static members, which outlast the engine's objects. SetUp
// therefore puts them back one by one, and a test may call it again in the middle of a loop to
// start its next case from the same state.
class LevelEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SettingsStore::Close();
    SetLogToStderr(false);
    InstallGameServices(true);
    // A frame's input is opened first and the UI pointer routed second, in the same hook, so the
    // routing works on this frame's input.
    engine().SetInputHook([] {
      Input().BeginFrame();
      RouteUiPointer();
    });
    GameManager::gameActive = GameManager::isPause = false;
    GameManager::totalCompletes = GameManager::completesCount = GameManager::completesForChest =
        GameManager::completesForUpgrade = 0;
    GameManager::bossLevel = 4;
    GameManager::isBossLevel = GameManager::isBonusLevel = false;
    GameManager::Score = GameManager::coinsCollected = 0;
    LevelSelectionHandler::currentLevel = 1;
    UIHandlerBase::showFishUnlockOnLc = false;
    FishesHandler::selectedFish = 0;
    StoreManager::ResetRunState();
    UpgradeHandler::ResetRunState();
  }
  // The engine is reset first, so the scene's objects go before the static state they use is put
  // back. Logging to stderr, silenced in SetUp, is turned on again last.
  void TearDown() override {
    Engine::Get().Reset();
    StoreManager::ResetRunState();
    FishesHandler::selectedFish = 0;
    GameManager::bossLevel = 4;
    SetLogToStderr(true);
  }
  void Run(double seconds) {
    // The half rounds to the nearest whole frame, so a product that lands just under an integer
    // does not lose one: 3.2 seconds is 192 frames, 0.1 seconds is 6.
    int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) engine().Frame(1.0f / 60);
  }
  UiHandler* Load(int level) {
    // The stored number must be in place before the scene loads, because the level to play comes
    // from it: after Load(3) the current level is 3. The returned handler belongs to the scene
    // loaded here.
    Settings().SetInt(GameEnums::levelsCompleted, level);
    EXPECT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    Run(1.1);
    return GameManager::Instance->_uiHandler.get();
  }
};

TEST_F(LevelEndTest, CoinsAreScoreAndAHalfRoundedHalfToEven) {
  // The odd scores tell the rounding rules apart. 51 gives 76.5 and goes down to 76, 53 gives 79.5
  // and goes up to 80, 99 gives 148.5 and goes down to 148. Rounding halves up would give 77 and
  // 149 for the first and last.
  struct { int score, coins; } table[] = {{50, 75}, {51, 76}, {52, 78}, {53, 80}, {98, 147}, {99, 148}};
  for (auto c : table) EXPECT_EQ(UiHandler::CoinsForScore(c.score), c.coins) << c.score;
}

TEST_F(LevelEndTest, CompletionScoresStarsAndPaysIntoTheWallet) {
  UiHandler* ui = Load(1);
  // The star count is set by hand because no pins are pulled here; it has to be there before
  // ShowScores runs.
  UIHandlerBase::starsCollected = 2;
  ui->ShowPage(2);
  ui->StartSequence(ui->ShowScores());
  // Seven seconds carry the sequence past the wallet credit, which comes about five seconds in.
  // The score differs between runs, so the test checks its range from 50 to 99 and derives the
  // other figures from it.
  Run(7);
  EXPECT_GE(GameManager::Score, 50);
  EXPECT_LE(GameManager::Score, 99);
  EXPECT_EQ(GameManager::coinsCollected, UiHandler::CoinsForScore(GameManager::Score));
  // The wallet starts empty in this test, so its whole balance must equal this one payout.
  EXPECT_EQ(StoreManager::GetCoins(), GameManager::coinsCollected);
  EXPECT_EQ(Settings().GetInt(GameEnums::bestScore), GameManager::Score);
  EXPECT_EQ(ui->textfields[1]->text, std::to_string(GameManager::Score));
  EXPECT_EQ(ui->textfields[2]->text, std::to_string(GameManager::coinsCollected));
  // Two stars lit, the third an empty outline.
  EXPECT_TRUE(ui->starAnimators[0]->enabled());
  EXPECT_TRUE(ui->starAnimators[1]->enabled());
  EXPECT_FALSE(ui->starAnimators[2]->enabled());
  EXPECT_EQ(StoreManager::GetCoins(), GameManager::coinsCollected);
}

TEST_F(LevelEndTest, LeavingBeforeThePayoutStillPaysOnce) {
  UiHandler* ui = Load(2);
  ui->ShowPage(2);
  ui->StartSequence(ui->ShowScores());
  Run(3.2);  // coins decided, the credit still 2 s away
  const int owed = GameManager::coinsCollected;
  ASSERT_GT(owed, 0);
  // Retrying here cuts the sequence off between deciding the coins and crediting them. The four
  // seconds that follow run past the moment the credit was due, so a lost payout would show as 0
  // and a repeated one as twice the amount owed.
  ui->OnlyRetry();
  Run(4);
  EXPECT_EQ(StoreManager::GetCoins(), owed);
}

TEST_F(LevelEndTest, BossMeterFillsOverFourThenSevenSteps) {
  UiHandler* ui = Load(1);
  for (int done = 1; done <= 4; ++done) {
    // The counter is set directly in place of winning levels. Steps 1 to 3 fill the bar to 0.25,
    // 0.5 and 0.75; the fourth completes the meter and is checked after the loop, because it
    // changes the length and clears the counter.
    GameManager::completesForChest = done;
    ui->StartSequence(ui->ShowBossLevelProgress());
    Run(4);
    if (done < 4) {
      EXPECT_FLOAT_EQ(ui->bossProgressBar->fillAmount, done / 4.0f);
      EXPECT_EQ(GameManager::bossLevel, 4);
      EXPECT_FALSE(GameManager::isBossLevel);
    }
  }
  EXPECT_EQ(GameManager::bossLevel, 7);
  EXPECT_EQ(GameManager::completesForChest, 0);
  EXPECT_TRUE(GameManager::isBossLevel);
  EXPECT_TRUE(ui->showBossIntro);
  // The second meter is measured against the new length, so three completions fill 3/7, about
  // 0.43, where the first meter would have shown 0.75. The set of markers changes with it.
  GameManager::completesForChest = 3;
  ui->StartSequence(ui->ShowBossLevelProgress());
  Run(5);
  EXPECT_TRUE(ui->bossSet2->activeSelf());
  EXPECT_FALSE(ui->bossSet1->activeSelf());
  EXPECT_NEAR(ui->bossProgressBar->fillAmount, 3 / 7.0f, 1e-5);
}

TEST_F(LevelEndTest, FishMeterOpensTheNewFishAndPassesOverAnOwnedOne) {
  // From 0 the next fish, 1, is not owned, so it opens. From 2 the next one, 3, is already owned,
  // so the meter moves on to 4. At 8, the last of nine fish counted from 0, nothing is left to
  // open: the value stays and no pop-up appears.
  struct Case { int avail; bool nextOwned; int expectAvail; bool popup; } cases[] = {
      {0, false, 1, true}, {2, true, 4, true}, {8, false, 8, false}};
  for (auto c : cases) {
    // A second SetUp gives the case fresh settings and statics; without it the fish opened by the
    // previous case would carry over.
    SetUp();
    Settings().SetInt(GameEnums::fishesAvailable, c.avail);
    std::vector<bool> owned(9, false);
    owned[0] = true;
    // The flag goes on the fish right after the available one: index 3 when avail is 2. The case
    // at 8 leaves it unset, as index 9 would lie outside the nine entries.
    if (c.nextOwned) owned[static_cast<size_t>(c.avail + 1)] = true;
    ArrayPrefs::SetBoolArray(GameEnums::charactersBought, owned);
    UiHandler* ui = Load(3);
    GameManager::completesCount = 5;
    ui->StartSequence(ui->CalcFishProgress());
    Run(0.5);
    // Half a second in, the label still shows the step before the last: with a count of 5 that is
    // four fifths, 80%. The remaining three seconds let the bar fill and the pop-up open.
    EXPECT_EQ(ui->fishProgressTxt->text, "80%");
    Run(3);
    EXPECT_EQ(Settings().GetInt(GameEnums::fishesAvailable), c.expectAvail) << c.avail;
    EXPECT_EQ(ui->pages[6]->activeSelf(), c.popup) << c.avail;
    // The counter restarts at 1, not 0, and does so even when no fish is left to open.
    EXPECT_EQ(GameManager::completesCount, 1) << c.avail;
    if (c.popup) {  // the fish is for sale, not waiting
      // The price identifies the fish: 2000 for fish 1 in the first case, 6000 for fish 4 in the
      // second.
      EXPECT_EQ(ui->fishUnlockInfo->text, "New in the shop for " + std::to_string(c.expectAvail == 1 ? 2000 : 6000) + " coins");
    }
  }
}

TEST_F(LevelEndTest, CountdownDisablesContinueAtZeroAndOpensTheRetryPageAtMinusTwo) {
  UiHandler* ui = Load(2);
  // The shipped fail page has no continue panel (its REWIND does that for free); the flow is
  // kept and runs on a panel of its own.
  GameObject* panel = engine().CreateObject("ContinuePanel", ui->pages[1].get());
  // Both controls must be assigned before the second Fail, which starts the countdown that writes
  // the text and switches the button.
  ui->continueBtn = panel->AddComponent<Button>();
  ui->timerTxt = engine().CreateObject("TimerTxt", panel)->AddComponent<Text>();
  ui->Fail();  // the first fail of the flow continues at once
  EXPECT_FALSE(ui->startTimer);
  ui->Fail();  // the second starts the countdown
  EXPECT_TRUE(ui->startTimer);
  // The countdown starts at 5. After 4.9 seconds it is still above zero; at 5.1 it has passed zero
  // and the button is off, while the timer itself runs on.
  Run(4.9);
  EXPECT_TRUE(ui->continueBtn->interactable);
  Run(0.2);
  EXPECT_FALSE(ui->continueBtn->interactable);
  EXPECT_EQ(ui->timerTxt->text, "0");
  // This reaches 6.8 seconds, a count of -1.8, with the fail page hidden. The next 0.3 seconds
  // cross -2 at 7 seconds, which ends the timer and brings the page back as the retry page.
  Run(1.7);
  EXPECT_FALSE(ui->pages[1]->activeSelf());
  Run(0.3);
  EXPECT_FALSE(ui->startTimer);
  EXPECT_TRUE(ui->pages[1]->activeSelf());
  EXPECT_FALSE(ui->skipLevel->activeSelf());  // only two fails so far
}

TEST_F(LevelEndTest, SkipIsOfferedFromTheThirdFailAndFromLevelTwo) {
  // Both levels get the same three fails, so the level number alone decides the outcome: level 1
  // offers no skip, level 2 does.
  for (int level : {1, 2}) {
    SetUp();
    UiHandler* ui = Load(level);
    ui->Fail();
    ui->Fail();
    ui->Fail();
    ui->StartSequence(ui->ShowRetryPage(0));
    Run(0.1);
    EXPECT_EQ(ui->skipLevel->activeSelf(), level >= 2) << level;
  }
}

TEST_F(LevelEndTest, SkipStoresTheNextLevelShowsTheNoticeThenReloads) {
  UiHandler* ui = Load(3);
  ui->StartSequence(ui->OnSkip());
  // No frame has run since the sequence started, so the next level is stored at once and survives
  // leaving during the notice.
  EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), 4);
  // The notice holds for about two seconds. At 1.9 the old level is still current; at 2.2 the
  // reload has taken up the stored 4.
  Run(1.9);
  EXPECT_TRUE(ui->lvlSkippedInfo->activeSelf());
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 3);
  Run(0.3);
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 4);
}

TEST_F(LevelEndTest, TheBonusLevelCountsDownAndTheOneAfterCountsUpAgain) {
  Settings().SetInt("MenuActivated", 1);
  UiHandler* ui = Load(10);
  // Going on from 10 leads to 11, a bonus level, and from there to 12, a normal one. The second
  // step proves that the bonus flag is cleared again and does not stick.
  ui->OnNextFun();
  Run(1.2);
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 11);
  EXPECT_TRUE(GameManager::isBonusLevel);
  EXPECT_EQ(GameManager::Instance->IsSameLevelPlaying, 0);  // a level not won yet: it counts
  // The handler is fetched anew because `ui` came from the scene loaded for level 10.
  GameManager::Instance->_uiHandler->OnNextFun();
  Run(1.2);
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 12);
  EXPECT_FALSE(GameManager::isBonusLevel);
}

TEST_F(LevelEndTest, NextAfterSixCountedCompletionsOpensTheFishSelectionOverTheNextLevel) {
  UiHandler* ui = Load(2);
  // Six is the count at which the fish selection is due. Opening it sets the count back to 0, so
  // the next six completions start afresh.
  GameManager::completesForUpgrade = 6;
  ui->OnNextFun();
  Run(0.5);
  EXPECT_TRUE(ui->pages[3]->activeSelf());
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 3);
  EXPECT_EQ(GameManager::completesForUpgrade, 0);
  // The list counts from 0, so entry 2 is level 3: the next level is already in place beneath the
  // page.
  EXPECT_TRUE(GameManager::Instance->levelsList[2]->activeSelf());
}

TEST_F(LevelEndTest, ComingSoonAfterTheLastLevelHasAWayHome) {
  GameManager* gm = nullptr;
  UiHandler* ui = Load(1);
  gm = GameManager::Instance;
  // The first load serves only to learn how many levels the scene holds; the second starts on the
  // last of them, so the test holds when levels are added.
  const int last = static_cast<int>(gm->levelsList.size());
  ui = Load(last);
  ui->OnNextFun();
  EXPECT_TRUE(ui->comingSoonPopup->activeSelf());
  // The stored level stays at the last one. Storing last + 1 would point past the end of the list
  // at the next start.
  EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), last);
  ui->HomeBtnClick();
  Run(0.2);
  EXPECT_EQ(engine().ActiveSceneName(), "MenuScene");
}

// ---- fish collection -------------------------------------------------------------------------

TEST_F(LevelEndTest, BuyingFishOneWithExactlyItsPriceThenSelectingItShowsItInTheNextLevel) {
  // The two amounts stand on either side of the price of 2000: 1999 is refused and takes nothing,
  // 2000 buys the fish and leaves exactly 0.
  for (int coins : {1999, 2000}) {
    SetUp();
    Settings().SetInt(GameEnums::totalCoins, coins);
    Settings().SetInt(GameEnums::fishesAvailable, 1);
    UiHandler* ui = Load(1);
    engine().CreateObject("AdManager")->AddComponent<AdManager>();  // the start-up scene's, for the toast
    ui->ShowFishSelection();
    Run(1);
    UpgradeHandler* up = UpgradeHandler::Instance;
    ASSERT_NE(up, nullptr);
    EXPECT_TRUE(GameManager::isPause);
    // Selecting a tile only moves the browsing position, selectUpgrade. Buying changes ownership,
    // and the fish played, selectedFish, changes at the later BuyChar(0).
    up->SelectFish(up->upgrades[1]->GetComponent<RectTransform>());
    EXPECT_EQ(UpgradeHandler::selectUpgrade, 1);
    // The argument picks the action on the fish being browsed: 1 buys it, 0 plays it.
    up->BuyChar(1);
    Run(0.1);
    std::vector<bool> owned = ArrayPrefs::GetBoolArray(GameEnums::charactersBought);
    if (coins == 1999) {
      EXPECT_EQ(StoreManager::GetCoins(), 1999);
      EXPECT_FALSE(owned[1]);
      ASSERT_NE(AdManager::instance, nullptr);
      EXPECT_EQ(AdManager::instance->lastToast, "Not enough coins: 1 more needed");
      continue;
    }
    EXPECT_EQ(StoreManager::GetCoins(), 0);
    EXPECT_TRUE(owned[1]);
    EXPECT_EQ(FishesHandler::selectedFish, 0);  // owned, not yet played
    up->BuyChar(0);  // SELECT
    EXPECT_EQ(FishesHandler::selectedFish, 1);
    ui->OnNextFun();
    Run(1.2);
    // The fish handler is read after moving on, so it is the next level's, and that level must
    // show the chosen fish in place of fish 0.
    FishesHandler* fh = GameManager::Instance->currentFHandler.get();
    ASSERT_NE(fh, nullptr);
    EXPECT_TRUE(fh->fishes[1]->activeSelf());
    EXPECT_FALSE(fh->fishes[0]->activeSelf());
  }
}

TEST_F(LevelEndTest, AFishWonByVideosIsChosenFromItsTile) {
  std::vector<bool> owned(9, false);
  // Fish 6 is owned although only fish up to 1 are available. Ownership alone must make the tile
  // selectable, since a fish won by videos skips the order of the meter.
  owned[0] = owned[6] = true;
  ArrayPrefs::SetBoolArray(GameEnums::charactersBought, owned);
  Settings().SetInt(GameEnums::fishesAvailable, 1);
  UiHandler* ui = Load(1);
  ui->ShowFishSelection();
  Run(1);
  UpgradeHandler* up = UpgradeHandler::Instance;
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->upgrades[6]->transform().Find("PriceTag/FishPrice")->GetComponent<Text>()->text, "Select");
  up->SelectFish(up->upgrades[6]->GetComponent<RectTransform>());
  EXPECT_EQ(UpgradeHandler::selectUpgrade, 6);
  // An owned fish offers the select button in place of the buy button.
  EXPECT_TRUE(up->selectBtn->activeSelf());
  EXPECT_FALSE(up->buyBtn->activeSelf());
  up->BuyChar(0);  // SELECT
  EXPECT_EQ(FishesHandler::selectedFish, 6);
}

TEST_F(LevelEndTest, EveryCollectionTileIsDrawnFromTheFishTheLevelsShow) {
  // With the last fish available no tile wears the lock colour, which would hide the real colours
  // compared below.
  Settings().SetInt(GameEnums::fishesAvailable, 8);
  UiHandler* ui = Load(1);
  ui->ShowFishSelection();
  Run(1);
  UpgradeHandler* up = UpgradeHandler::Instance;
  ASSERT_NE(up, nullptr);
  FishesHandler* level = GameManager::Instance->currentFHandler.get();
  ASSERT_NE(level, nullptr);
  ASSERT_EQ(level->fishes.size(), up->upgrades.size());
  for (size_t i = 0; i < up->upgrades.size(); ++i) {
    GameObject* tile = up->upgrades[i].get();
    // Every coloured part of the level's fish (its moods aside) has its picture on the tile.
    std::vector<GameObject*> stack{level->fishes[i].get()};
    int parts = 0;
    // The walk uses a stack of its own to visit the fish and its descendants. A child named Face
    // is not pushed, so whatever hangs below it is left out too.
    while (!stack.empty()) {
      GameObject* o = stack.back();
      stack.pop_back();
      for (GameObject* c : o->transform().children())
        if (c->name != "Face") stack.push_back(c);
      SpriteRenderer* sr = o->GetComponent<SpriteRenderer>();
      if (!sr) continue;
      ++parts;
      std::vector<GameObject*> find{tile};
      Image* match = nullptr;
      // For this one part the tile is searched from its root again, up to the first image whose
      // name and colour both fit. Name alone is not enough: a part of the right name in another
      // colour counts as missing.
      while (!find.empty() && !match) {
        GameObject* t = find.back();
        find.pop_back();
        for (GameObject* c : t->transform().children()) find.push_back(c);
        Image* img = t->GetComponent<Image>();
        const bool same = t->name == o->name || (o->name == "Body" && t->name == "Fish");  // the tile calls its body Fish
        if (same && img && img->color.r == sr->color.r && img->color.g == sr->color.g &&
            img->color.b == sr->color.b)
          match = img;
      }
      EXPECT_NE(match, nullptr) << "tile " << i + 1 << " has no " << o->name << " like the level's fish";
    }
    // A fish with no sprites would pass the loop without a single comparison; the minimum of four
    // parts rules that out.
    EXPECT_GE(parts, 4) << i;
  }
}

TEST_F(LevelEndTest, FreshCollectionOwnsFishZeroAndLocksWhatIsNotAvailable) {
  Settings().SetInt(GameEnums::fishesAvailable, 2);
  UiHandler* ui = Load(1);
  ui->ShowFishSelection();
  Run(1);
  UpgradeHandler* up = UpgradeHandler::Instance;
  ASSERT_NE(up, nullptr);
  // The test stores no ownership list beforehand, so opening the collection must have written one
  // in which fish 0 is owned.
  EXPECT_TRUE(ArrayPrefs::GetBoolArray(GameEnums::charactersBought)[0]);
  auto price = [&](int i) { return up->upgrades[static_cast<size_t>(i)]->transform().Find("PriceTag/FishPrice")->GetComponent<Text>()->text; };
  EXPECT_EQ(price(0), "Select");
  EXPECT_EQ(price(3), "5000");
  Image* lock = up->lockFish.get();
  auto look = [&](int i) { return up->upgrades[static_cast<size_t>(i)]->transform().Find("Fish")->GetComponent<Image>()->color; };
  // The red channel is enough to tell the lock colour from a fish's own. Fish 5 lies beyond the
  // available 2 and is covered; fish 2 is within reach and is not.
  EXPECT_EQ(look(5).r, lock->color.r);
  EXPECT_NE(look(2).r, lock->color.r);
  EXPECT_NE(look(6).r, lock->color.r);  // a video fish shows itself
  up->SelectFish(up->upgrades[5]->GetComponent<RectTransform>());
  EXPECT_EQ(UpgradeHandler::selectUpgrade, 0);  // beyond the available ones: ignored
  up->Prev();
  EXPECT_EQ(UpgradeHandler::selectUpgrade, 0);
  Run(0.1);
  EXPECT_FALSE(up->prevBtn->interactable);
  // Browsing past the available fish shows them but never sells them.
  Settings().SetInt(GameEnums::totalCoins, 50000);
  // Three steps lead from fish 0 to fish 3, one past the available 2. With 50000 coins in the
  // wallet against a price of 5000, a refusal can only come from availability, not from lack of
  // money.
  for (int i = 0; i < 3; ++i) up->Next();
  EXPECT_EQ(UpgradeHandler::selectUpgrade, 3);
  EXPECT_FALSE(up->buyBtn->activeSelf());
  up->BuyChar(1);
  Run(0.1);
  EXPECT_EQ(StoreManager::GetCoins(), 50000);
  EXPECT_FALSE(ArrayPrefs::GetBoolArray(GameEnums::charactersBought)[3]);
  // Browsing returns to fish 0, because BuyChar acts on the fish being browsed.
  for (int i = 0; i < 3; ++i) up->Prev();
  // The select control on fish 0 plays it and closes the page.
  up->BuyChar(0);
  Run(0.6);
  EXPECT_FALSE(ui->pages[3]->activeSelf());
  EXPECT_TRUE(GameManager::gameActive);
}

}  // namespace
