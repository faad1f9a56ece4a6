// The level flow on the real level scene: start, counters, key award, verdict buttons.
#include <gtest/gtest.h>

#include <functional>

#include "ads/AdManager.h"
#include "game/ArrayPrefs.h"
#include "game/GameEnums.h"
#include "game/LevelState.h"
#include "flow/GameManager.h"
#include "flow/LaunchLoading.h"
#include "ui/LevelSelectionHandler.h"
#include "flow/SetLevel.h"
#include "game/Timer.h"
#include "services/PopUpArbiter.h"
#include "app/Services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "puzzle/Fish.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/physics/particles.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "platform/render/ui_input.h"
#include "ui/UiHandler.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

// These tests load the game's real scenes, call flow methods or push input events, let simulated
// time pass with Run, and then read back settings, static game state and scene objects. The
// statics on GameManager and Timer and the settings outlive a scene load, so the tests use them to
// carry progress from one load to the next. A load brings a new manager and UI, so pointers taken
// before it must be fetched again. Play begins one second after a load, which is why a level is
// given about 1.1 seconds before it is won or lost.
class GameFlowTest : public test::SceneTest {
 protected:
  // The base set-up comes first, then the services, then the input hook. The hook opens the input
  // frame before it routes the pointer, so a press pushed by a test can reach a button in the
  // frame that follows.
  void SetUp() override {
    SceneTest::SetUp();
    InstallGameServices(true);
    engine().SetInputHook([] {
      Input().BeginFrame();
      RouteUiPointer();
    });
  }
  // A failed load is reported with EXPECT, because ASSERT can only be used in functions that
  // return void. The test therefore goes on after a failure, and callers that use the result check
  // it for null.
  GameManager* LoadLevelScene() {
    EXPECT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
    return GameManager::Instance;
  }
  // Looks up the current manager at each call, so it stays right after a reload where a saved
  // pointer would belong to the old scene. A level scene must already be loaded.
  UiHandler* Ui() { return GameManager::Instance->_uiHandler.get(); }
};

TEST_F(GameFlowTest, FreshInstallStartsLevelOneAndPlaysAfterOneSecond) {
  GameManager* gm = LoadLevelScene();
  ASSERT_NE(gm, nullptr);
  // No level has been stored here, so the flow falls back to level 1. Levels count from 1 and
  // levelsList from 0: level 1 is entry 0.
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 1);
  EXPECT_EQ(Ui()->levelTxt->text, "LEVEL 1");
  EXPECT_TRUE(gm->levelsList[0]->activeSelf());
  EXPECT_FALSE(gm->levelsList[1]->activeSelf());
  // The two waits bracket the one-second start: play is still off at 0.9 seconds and on at 1.1.
  Run(0.9);
  EXPECT_FALSE(GameManager::gameActive);
  Run(0.2);
  EXPECT_TRUE(GameManager::gameActive);
}

TEST_F(GameFlowTest, StoredLevelPicksTheLayoutAndOutOfRangeIsClamped) {
  ASSERT_NE(LoadLevelScene(), nullptr);
  // The number of layouts is read from the loaded scene, so the upper limit follows when levels
  // are added. With 40 layouts, for example, the second row stores 120 and expects level 40 to be
  // played.
  const int last = static_cast<int>(GameManager::Instance->levelsList.size());
  struct Case { int stored; int played; } cases[] = {{2, 2}, {last + 80, last}, {0, 1}, {-5, 1}};
  for (auto c : cases) {
    // The level is stored before the load because the scene picks its layout while loading.
    Settings().SetInt(GameEnums::levelsCompleted, c.stored);
    GameManager* gm = LoadLevelScene();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(LevelSelectionHandler::currentLevel, c.played) << c.stored;
    EXPECT_TRUE(gm->levelsList[static_cast<size_t>(c.played - 1)]->activeSelf()) << c.stored;
    EXPECT_EQ(Ui()->levelTxt->text, "LEVEL " + std::to_string(c.played));
  }
}

TEST_F(GameFlowTest, CountedCompletionsAwardAKeyEveryThirdAndTheRepeatCountsNothing) {
  GameManager* gm = LoadLevelScene();
  Run(1.1);
  // A repeat advances nothing and earns no key, though 0 is a multiple of 3.
  gm->IsSameLevelPlaying = 1;
  // LevelComplete yields a sequence that advances with the frames, so nothing can be checked until
  // Run has let some time pass.
  gm->StartSequence(gm->LevelComplete());
  Run(0.1);
  EXPECT_EQ(GameManager::completesCount, 0);
  EXPECT_EQ(Settings().GetInt(GameEnums::keysCollected, 0), 0);
  // Starting from one key makes the award show as a step from 1 to 2. An award that stored 1
  // instead of adding to the old value would be caught.
  Settings().SetInt(GameEnums::keysCollected, 1);
  Settings().SetInt("IsSameLevelPlaying", 0);  // each load below plays a level not won yet
  Run(6);
  // Three counted completions: one key at the third.
  for (int i = 1; i <= 3; ++i) {
    // NEXT is not pressed in this loop, so the same level is loaded three times. Without clearing
    // the flag, the second and third wins would be repeats and count nothing.
    Settings().SetInt("IsSameLevelPlaying", 0);
    gm = LoadLevelScene();
    Run(1.1);
    gm->StartSequence(gm->LevelComplete());
    Run(6);
    EXPECT_EQ(GameManager::completesCount, i);
    // The expected keys after the three wins are 1, 1 and 2.
    EXPECT_EQ(Settings().GetInt(GameEnums::keysCollected), i == 3 ? 2 : 1);
  }
  // With 3 keys stored a further award keeps 3.
  Settings().SetInt(GameEnums::keysCollected, 3);
  // With two completions already behind it, this win is the third and earns a key. The static
  // survives the load that follows, so 3 stored keys would become 4 if there were no limit.
  GameManager::totalCompletes = 2;
  gm = LoadLevelScene();
  Run(1.1);
  gm->StartSequence(gm->LevelComplete());
  Run(6);
  EXPECT_EQ(Settings().GetInt(GameEnums::keysCollected), 3);
}

TEST_F(GameFlowTest, LevelCompletePageShowsBossOrNextAndChestByKeys) {
  // The win itself adds one to completesBefore, so the three rows reach 3, 4 and 0.
  struct Case { int completesBefore; int keys; bool boss; bool chest; } cases[] = {
      {2, 0, false, false},  // 3rd of the cycle: next
      {3, 3, true, true},    // 4th of a 4-cycle: boss, and 3 keys show the chest
      {-1, 2, true, false},  // leaves completesForChest at 0: boss
  };
  for (auto c : cases) {
    Settings().SetInt("IsSameLevelPlaying", 0);  // a level not won yet
    Settings().SetInt(GameEnums::keysCollected, c.keys);
    GameManager::completesForChest = c.completesBefore;
    // The win raises this to 2, which is not a multiple of 3. The stored keys therefore stay as
    // the row set them, and the chest check depends on the row alone.
    GameManager::totalCompletes = 1;  // no key award in the way
    GameManager* gm = LoadLevelScene();
    Run(1.1);
    gm->StartSequence(gm->LevelComplete());
    // Three seconds is long enough for the page to be up but too short for its coins to land. The
    // chest button is checked here and again five seconds later, since it may only appear after
    // the coins.
    Run(3);
    UiHandler* ui = Ui();
    EXPECT_EQ(ui->bossLvlBtn->activeSelf(), c.boss) << c.completesBefore;
    // Boss and next exclude each other: exactly one of the two buttons is shown.
    EXPECT_EQ(ui->NextLvlBtn->activeSelf(), !c.boss) << c.completesBefore;
    EXPECT_FALSE(ui->chestBtn->activeSelf()) << "the chest page must not hide the page's coins still to land";
    EXPECT_FALSE(gm->levelsList[0]->activeSelf());  // layouts switched off before the page
    EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
    Run(5);  // the page's coins have landed
    EXPECT_EQ(ui->chestBtn->activeSelf(), c.chest) << c.keys;
  }
}

TEST_F(GameFlowTest, LostLevelVibratesOnlyWhenVibrationIsMissingOrOn) {
  // A stored value of -1 means that the key is not written at all. The value 2 shows that the
  // setting is compared with 1 and not just tested for being non-zero.
  struct Case { int stored; bool vibrates; } cases[] = {{-1, true}, {1, true}, {0, false}, {2, false}};
  for (auto c : cases) {
    // Each row starts with a closed store and a reset OS. Otherwise a vibration asked for in an
    // earlier row could be taken for one of this row, and the silent rows would fail.
    SettingsStore::Close();
    OS::Get().Reset();
    if (c.stored >= 0) Settings().SetInt("_vibration", c.stored);
    GameManager* gm = LoadLevelScene();
    Run(1.1);
    gm->LevelFail();
    EXPECT_TRUE(GameManager::isPause);
    EXPECT_FALSE(GameManager::gameActive);
    // The empty check must come first, because back() on an empty list is undefined. The vibration
    // has to be the latest request, not just one somewhere in the list.
    bool vibrated = !OS::Get().Requests().empty() && OS::Get().Requests().back() == "vibrate 200";
    EXPECT_EQ(vibrated, c.vibrates) << c.stored;
  }
}

TEST_F(GameFlowTest, StyleTwoCelebrationSwimsHalfALegThenFullLegsTurning) {
  GameManager* gm = LoadLevelScene();
  Run(1.1);
  gm->_waterType = WaterType::type1;
  gm->type = 2;
  // A full leg is 3 units and the first leg is half of that, so the fish swings between x0 + 1.5
  // and x0 - 1.5.
  gm->distanceToMove = 3;
  GameObject* fish = gm->fish->gameObject();
  float x0 = fish->transform().position().x;
  float sx = fish->transform().localScale().x;
  gm->MakeFishHappy();
  // The extra sixtieth of a second is one frame, which takes the swim just past the end of its
  // leg. A full leg covers 3 units in a second, about 0.05 a frame, so the tolerance of 0.06
  // leaves room for roughly one frame.
  Run(1.0 + 1.0 / 60);
  EXPECT_NEAR(fish->transform().position().x, x0 + 1.5f, 0.06f);
  Run(1.0);
  EXPECT_NEAR(fish->transform().position().x, x0 - 1.5f, 0.06f);
  // The fish is turned by changing the sign of its x scale while the size stays the same: -sx here
  // and sx again one leg later.
  EXPECT_FLOAT_EQ(fish->transform().localScale().x, -sx);
  Run(1.0);
  EXPECT_NEAR(fish->transform().position().x, x0 + 1.5f, 0.06f);
  EXPECT_FLOAT_EQ(fish->transform().localScale().x, sx);
  gm->MakeFishSad();  // stops the swim where it is
  // The position is read after the call and compared a second later, so a swim tween left running
  // would show as a difference.
  float stopped = fish->transform().position().x;
  Run(1.0);
  EXPECT_FLOAT_EQ(fish->transform().position().x, stopped);
}

TEST(TimerFormat, ShowsMinutesAndSecondsRoundingHalvesToEven) {
  // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4. The last row is 61 minutes:
  // the text wraps at the hour and shows 01:00, while the time spent keeps the full 3660 seconds.
  struct Case { float t; const char* text; int spent; } cases[] = {
      {75.4f, "01:15", 75}, {3.6f, "00:04", 4}, {2.5f, "00:02", 2}, {3.5f, "00:04", 4}, {3660, "01:00", 3660}};
  for (auto c : cases) {
    // The time is a static, so these checks need neither a scene nor a Timer object.
    Timer::timeSpend = c.t;
    EXPECT_EQ(Timer::Format(RoundHalfEven(c.t)), c.text) << c.t;
    EXPECT_EQ(Timer::TimeSpent(), c.spent) << c.t;
  }
}

// "Later" on the new-fish pop-up, then the next level's fish page and its X: play goes on.
TEST_F(GameFlowTest, TheFishPageClosedInPlayAfterALaterNewFishReturnsToPlay) {
  GameManager* gm = LoadLevelScene();
  ASSERT_NE(gm, nullptr);
  UiHandler* ui = gm->_uiHandler.get();
  // The flag is static and so can reach into the next level, which is the situation this test is
  // about. It is set directly instead of winning levels until the meter fills.
  UIHandlerBase::showFishUnlockOnLc = true;  // what the fish meter leaves when it fills
  ui->ShowFishUnlock(false);                 // "Later"
  gm = LoadLevelScene();
  // The reload made a new UI handler; the earlier pointer must not be used from here on.
  ui = gm->_uiHandler.get();
  Run(1.5);
  ASSERT_TRUE(GameManager::gameActive);
  ui->ShowFishSelection();
  Run(1);
  ui->CloseFishSelection();
  Run(1.5);
  EXPECT_TRUE(GameManager::gameActive);
  ASSERT_FALSE(ui->pages.empty());
  // activeInHierarchy also looks at the parents, so a page that is switched on under a hidden
  // parent would not pass.
  EXPECT_TRUE(ui->pages[0]->activeInHierarchy()) << "the in-game controls are back";
  EXPECT_FALSE(ui->pages[3]->activeInHierarchy());
}

TEST_F(GameFlowTest, ClockCountsPlayOnlyAndOnlyTheBonusLevelCountsDownToALoss) {
  GameManager* gm = LoadLevelScene();
  ASSERT_NE(gm, nullptr);
  Run(1.0);  // play starts a second after the load: nothing counted before it
  ASSERT_NE(Timer::Instance, nullptr);
  EXPECT_EQ(Timer::TimeSpent(), 0);
  // The clock has run for 3.6 seconds of play, which rounds to 4.
  Run(3.6);
  EXPECT_EQ(Timer::TimeSpent(), 4);
  EXPECT_EQ(Timer::Instance->_timerTxt->text, "00:04");
  GameManager::isPause = true;
  Run(2);
  EXPECT_EQ(Timer::TimeSpent(), 4);
  GameManager::isPause = false;
  // The two paused seconds are left out: 3.6 + 1 = 4.6, which rounds to 5.
  Run(1);
  EXPECT_EQ(Timer::TimeSpent(), 5);
  // A page over the level (the fish collection) and a pop-up both stop it.
  UiHandler* ui = gm->_uiHandler.get();
  ui->ShowFishSelection();
  Run(3);
  EXPECT_EQ(Timer::TimeSpent(), 5);
  ui->CloseFishSelection();
  Run(0.5);
  bool popUp = true;
  // The arbiter gets a function to ask, not a value. The lambda reads popUp by reference, so
  // setting the variable to false later ends the pop-up without another call.
  PopUpArbiter::Track(PopUpArbiter::Kind::Rate, [&popUp] { return popUp; });
  Run(3);
  EXPECT_EQ(Timer::TimeSpent(), 5);  // 4.6 + 0.5
  popUp = false;
  // The clock stood at 5.1 when the pop-up came, so one more second gives 6.1, shown as 6.
  Run(1);
  EXPECT_EQ(Timer::TimeSpent(), 6);

  // The bonus level counts down and time up loses it; the level after counts up again.
  GameManager::isBonusLevel = true;
  // The bonus round is tied to a level number. Naming the current level makes the next load start
  // it as the countdown.
  GameManager::bonusLevel = LevelSelectionHandler::currentLevel;
  LoadLevelScene();
  // One second passes before play starts, and the 31 that follow outlast the countdown. The text
  // must stop at zero and not go negative.
  Run(1.0 + 31);
  EXPECT_EQ(Timer::Instance->_timerTxt->text, "00:00");
  EXPECT_FALSE(Timer::Instance->timerActive);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  // Moving the stored level on by one means the loaded level no longer matches bonusLevel, and the
  // load drops the bonus flag.
  Settings().SetInt(GameEnums::levelsCompleted, LevelSelectionHandler::currentLevel + 1);
  LoadLevelScene();
  EXPECT_FALSE(GameManager::isBonusLevel);
  // Play starts after one second, so the clock holds 2.2 and shows 2.
  Run(3.2);
  EXPECT_EQ(Timer::Instance->_timerTxt->text, "00:02");
}

TEST_F(GameFlowTest, DeveloperSceneStoresOnlyDecimalNumbers) {
  // Outer spaces and a sign are accepted, but the whole text must be a decimal number that fits an
  // int: 99999999999 is beyond 2147483647. A negative number parses, since the limits of the level
  // list are applied when the level scene loads.
  struct Case { const char* text; bool ok; int value; } cases[] = {
      {"7", true, 7}, {" 12 ", true, 12}, {"+3", true, 3}, {"-2", true, -2},
      {"", false, 0}, {"3a", false, 0}, {"1.5", false, 0}, {"99999999999", false, 0}, {"0x10", false, 0}};
  for (auto c : cases) {
    int v = 0;
    EXPECT_EQ(SetLevel::ParseLevel(c.text, v), c.ok) << c.text;
    // The output value is only checked on success; a refused text promises nothing about it.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  ASSERT_TRUE(engine().LoadSceneNow("SetLevel")) << engine().LastError();
  auto* field = engine().Find("LevelField")->GetComponent<InputField>();
  auto* set = engine().FindObjectOfType<SetLevel>();
  // The refused text goes first, because HasKey can only prove that nothing was stored while no
  // level has been written yet.
  field->text = "abc";
  set->StartWithLevel(field);
  Run(0.1);
  EXPECT_FALSE(Settings().HasKey(GameEnums::levelsCompleted));
  EXPECT_EQ(engine().ActiveSceneName(), "SetLevel");
  field->text = "2";
  set->StartWithLevel(field);
  Run(0.1);
  EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), 2);
  EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New");
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 2);
}

TEST_F(GameFlowTest, DeveloperSceneFieldTakesTypedDigitsAndThePlayButtonStartsThatLevel) {
  ASSERT_TRUE(engine().LoadSceneNow("SetLevel")) << engine().LastError();
  Run(0.1);
  // Taps the centre of the named object's screen rectangle, converted from top-left to input
  // coordinates. Press and release go into separate frames, so the UI sees the button held and
  // then let go. The object must exist, as the result of Find is used directly.
  auto tapAt = [&](const std::string& name) {
    Rect r = engine().Find(name)->GetComponent<RectTransform>()->ScreenRect();
    Vec2 p = TopLeftToInput({r.x + r.w / 2, r.y + r.h / 2});
    Input().Push({InputEvent::Type::PointerDown, p, Key::None});
    engine().Frame(1.0f / 60);
    Input().Push({InputEvent::Type::PointerUp, p, Key::None});
    engine().Frame(1.0f / 60);
  };
  tapAt("LevelField");
  // The tap gave the field the keyboard, and Backspace then removes its starting text. The typed
  // text is compared as a whole below, so nothing may be left in front of it.
  Input().Push({InputEvent::Type::KeyDown, {}, Key::Backspace});
  engine().Frame(1.0f / 60);
  Input().Push({InputEvent::Type::KeyUp, {}, Key::Backspace});
  Input().Push({InputEvent::Type::Text, {}, Key::None, "2x\n"});  // only printable ASCII is kept
  engine().Frame(1.0f / 60);
  auto* field = engine().Find("LevelField")->GetComponent<InputField>();
  EXPECT_EQ(field->text, "2x");
  // The visible label must follow the field's own text.
  EXPECT_EQ(field->textComponent->text, "2x");
  tapAt("PlayBtn");  // not a number: nothing stored, the scene stays
  Run(0.1);
  EXPECT_FALSE(Settings().HasKey(GameEnums::levelsCompleted));
  // PlayBtn took the last press, so the field is tapped again before it is edited. Backspace then
  // takes the last character, turning 2x into 2.
  tapAt("LevelField");
  Input().Push({InputEvent::Type::KeyDown, {}, Key::Backspace});
  engine().Frame(1.0f / 60);
  // No frame follows this push; the release is handled in the first frame of the next tap.
  Input().Push({InputEvent::Type::KeyUp, {}, Key::Backspace});
  EXPECT_EQ(field->text, "2");
  tapAt("PlayBtn");
  Run(0.1);
  EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), 2) << LogHistory();
  EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New");
}

TEST_F(GameFlowTest, PauseAndResumeButtonsOfTheLevelSceneWorkWithRealPresses) {
  LoadLevelScene();
  Run(1.5);
  auto tap = [&](const std::string& name) {
    GameObject* o = engine().Find(name);
    // ASSERT is possible here because the lambda returns nothing. It only leaves the lambda, so
    // the test itself goes on after a missing button.
    ASSERT_NE(o, nullptr) << name;
    Rect r = o->GetComponent<RectTransform>()->ScreenRect();
    Vec2 p = TopLeftToInput({r.x + r.w / 2, r.y + r.h / 2});
    Input().Push({InputEvent::Type::PointerDown, p});
    engine().Frame(1.0f / 60);
    Input().Push({InputEvent::Type::PointerUp, p});
    engine().Frame(1.0f / 60);
  };
  tap("PauseBtn");
  Run(1.0);
  EXPECT_TRUE(GameManager::isPause);
  EXPECT_EQ(Time().timeScale, 0.0f);
  ASSERT_NE(engine().Find("Pause"), nullptr);
  // The clock value is kept during the pause, so the last check can show that time counts again
  // after resuming.
  float clock = Timer::timeSpend;
  tap("ResumeBtn");  // the page's buttons must come alive even with the game clock stopped
  Run(1.0);
  EXPECT_FALSE(GameManager::isPause);
  EXPECT_EQ(Time().timeScale, 1.0f);
  EXPECT_GT(Timer::timeSpend, clock);
}

TEST_F(GameFlowTest, NextStoresTheNextLevelAndReloadsRetryReplaysTheSameLevel) {
  Settings().SetInt(GameEnums::levelsCompleted, 4);
  LoadLevelScene();
  Run(1.1);
  // The button's handler is called directly, without a win before it: storing and loading the next
  // level is its own work.
  Ui()->NextLevel();
  Run(0.1);
  EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), 5);
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 5);  // a fresh level scene started level 5
  // Retry loads the level again without touching the stored number, so level 5 must come back.
  Ui()->OnlyRetry();
  Run(0.1);
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 5);
  Run(1.1);
  EXPECT_EQ(GameManager::Instance->IsSameLevelPlaying, 0);  // not won yet: its first win counts

  const int last = static_cast<int>(GameManager::Instance->levelsList.size());
  Settings().SetInt(GameEnums::levelsCompleted, last);
  LoadLevelScene();
  Run(1.1);
  Ui()->NextLevel();
  Run(0.1);
  EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), last);  // nothing stored after the last level
  EXPECT_TRUE(Ui()->comingSoonPopup->activeSelf());
}

// A level chosen on the level list below the stored one: played and retried as itself; NEXT
// goes back to the stored level, which is never moved (not even by the level just below it),
// and no bonus round follows the replay of a bonus trigger level.
TEST_F(GameFlowTest, AChosenEarlierLevelIsReplayedWithoutMovingProgress) {
  // From 10, NEXT must jump to 12 and not go on to 11. From 11, it must arrive at 12 without
  // raising the stored level to 13.
  for (int chosen : {10, 11}) {
    SCOPED_TRACE(chosen);
    Settings().SetInt(GameEnums::levelsCompleted, 12);
    Settings().SetInt("MenuActivated", 1);
    // The choice is a static that the load reads in place of the stored level; 0 means that
    // nothing is chosen. Retry has to keep it, and NEXT clears it.
    LevelState::chosenLevel = chosen;
    LoadLevelScene();
    EXPECT_EQ(LevelSelectionHandler::currentLevel, chosen);
    Run(1.1);
    Ui()->OnlyRetry();
    Run(0.1);
    EXPECT_EQ(LevelSelectionHandler::currentLevel, chosen);
    Run(1.1);
    Ui()->NextLevel();
    Run(0.1);
    EXPECT_EQ(LevelState::chosenLevel, 0);
    EXPECT_EQ(Settings().GetInt(GameEnums::levelsCompleted), 12);
    EXPECT_EQ(LevelSelectionHandler::currentLevel, 12);
    EXPECT_FALSE(GameManager::isBonusLevel);
  }
}

TEST_F(GameFlowTest, LoadingBarLoadsTheLevelSceneExactlyOnce) {
  GameObject* o = engine().CreateObject("Loading");
  auto* bar = o->AddComponent<Image>();
  GameObject* l = engine().CreateObject("Launcher");
  auto* loading = l->AddComponent<LaunchLoading>();
  loading->loadingBar = bar;
  loading->Awake();
  // Both objects must survive the scene change, since the loader and its bar are still in use in
  // the frames after it and stopLoading is read at the end.
  Engine::Get().DontDestroyOnLoad(l);
  Engine::Get().DontDestroyOnLoad(o);
  int loads = 0;
  std::string last;
  // Seven seconds of frames are run, and each change of the active scene's name is counted. The
  // frames after the load are there to catch a further scene change.
  for (int i = 0; i < 60 * 7; ++i) {
    engine().Frame(1.0f / 60);
    if (engine().ActiveSceneName() != last) { last = engine().ActiveSceneName(); ++loads; }
  }
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(last, "MainGame_New");
  EXPECT_TRUE(loading->stopLoading);
}

TEST_F(GameFlowTest, LevelSelectionOpensStoredLevelsAndScrollsTheStrip) {
  // Level 1 puts the strip at 2860. Level 7 is six levels further and 2304 lower, which comes to
  // 384 a level.
  struct Case { int stored; float x; } cases[] = {{-1, 2860}, {7, 556}};
  for (auto c : cases) {
    // The page is built by hand for each row, so the objects of the row before are cleared first.
    Engine::Get().Reset();
    SettingsStore::Close();
    if (c.stored > 0) Settings().SetInt(GameEnums::levelsCompleted, c.stored);
    GameObject* page = engine().CreateObject("Page");
    GameObject* strip = engine().CreateObject("Strip", page);
    strip->AddComponent<RectTransform>();
    // The height of 40 is there to show that scrolling changes x alone.
    strip->transform().SetLocalPosition({0, 40, 0});
    std::vector<Ref<Button>> buttons;
    for (int i = 0; i < 10; ++i) {
      // Appended, not "L" + to_string(i): GCC 12 at -O3 warns (-Wrestrict) about that form.
      std::string name = "L";
      name += std::to_string(i);
      GameObject* b = engine().CreateObject(name, strip);
      engine().CreateObject("lock", b);
      engine().CreateObject("select", b);
      GameObject* names = engine().CreateObject("names", b);
      engine().CreateObject("lName", names)->AddComponent<Text>();
      buttons.push_back(b->AddComponent<Button>());
    }
    // The handler's fields are filled after it is added but before the first frame runs.
    auto* h = page->AddComponent<LevelSelectionHandler>();
    h->lvlButtons = buttons;
    h->levelSlider = strip->GetComponent<RectTransform>();
    Run(1.2);
    int open = c.stored > 0 ? c.stored : 1;
    for (int i = 0; i < 10; ++i) {
      Button* b = buttons[static_cast<size_t>(i)].get();
      // Buttons count from 0: with level 7 stored, 0 to 6 are open and 7 to 9 are locked.
      EXPECT_EQ(b->interactable, i < open) << i;
      EXPECT_EQ(b->transform().Find("lock")->activeSelf(), i >= open);
      EXPECT_EQ(b->transform().Find("names/lName")->GetComponent<Text>()->text, "Level " + std::to_string(i + 1));
    }
    EXPECT_FLOAT_EQ(strip->transform().localPosition().x, c.x);
    EXPECT_FLOAT_EQ(strip->transform().localPosition().y, 40);
  }
}

// What counts towards keys, boss and fish: the first win of each level, however the player got
// to it (next, a retry after a loss, the menu's PLAY, the level list); a level won before, or one
// replayed below the stored level, counts nothing.
TEST_F(GameFlowTest, EveryFirstWinCountsAndNoLevelCountsTwice) {
  // Eight seconds let the whole sequence finish, including the coins of the page, before the next
  // step leaves the level.
  auto Win = [&] {
    GameManager* gm = GameManager::Instance;
    gm->StartSequence(gm->LevelComplete());
    Run(8);
  };
  auto Start = [&](const std::function<void()>& how) {
    how();
    Run(1.1);
    ASSERT_NE(GameManager::Instance, nullptr);
  };
  auto Next = [&] {
    Ui()->NextLevel();
    Run(0.1);
  };
  auto FromMenu = [&] {
    ASSERT_TRUE(engine().LoadSceneNow("MenuScene")) << engine().LastError();
    Run(0.3);
    LoadLevelScene();
  };
  auto FromList = [&](int level) {
    auto* list = engine().CreateObject("List")->AddComponent<LevelSelectionHandler>();
    // The list has no real buttons here; the 40 empty slots only give it enough levels for the
    // numbers used.
    list->lvlButtons.resize(40);
    // Level 0 stands for the stored level. It is read at the time of the call, because the rows
    // before it move it on.
    list->PlayLevel(level == 0 ? Settings().GetInt(GameEnums::levelsCompleted) : level);
    Run(0.1);
  };
  // The rows depend on their order, each going on from where the last one ended. If the first win
  // leaves the count at 1, they give 2, 3, 4, 4, then 1 as the fifth win fills the meter, and 1,
  // 1, 1, 2.
  struct Case {
    const char* how;
    std::function<void()> start;
    bool counts;
  } cases[] = {
      {"next", Next, true},
      {"a retry after a loss", [&] { Next(); Run(1.1); GameManager::Instance->LevelFail(); Run(1); Ui()->OnlyRetry(); Run(0.1); }, true},
      {"the menu, then PLAY", [&] { Next(); FromMenu(); }, true},
      {"won, then the menu and PLAY again", FromMenu, false},
      {"the level list: the player's own level", [&] { Next(); FromList(0); }, true},
      {"the level list: the own level, won just before", [&] { FromList(0); }, false},
      {"the level list: an earlier level", [&] { FromList(2); }, false},
      {"next from it: back to the own level, won", Next, false},
      {"next", Next, true},
  };
  Settings().SetInt(GameEnums::levelsCompleted, 4);
  Settings().SetInt("MenuActivated", 1);  // next stays in the level scene
  LoadLevelScene();
  Run(1.1);
  Win();
  int before = GameManager::completesCount;
  for (const Case& c : cases) {
    const int stored = Settings().GetInt(GameEnums::levelsCompleted);
    Start(c.start);
    Win();
    int expect = before + (c.counts ? 1 : 0);
    if (expect >= 5) expect = 1;  // the meter filled: a new fish, and it starts again
    // The flag is read after the win and still tells how the level was loaded: 0 for a first win,
    // 1 for a repeat.
    EXPECT_EQ(GameManager::Instance->IsSameLevelPlaying, c.counts ? 0 : 1) << c.how;
    EXPECT_EQ(GameManager::completesCount, expect)
        << c.how << " (level " << LevelSelectionHandler::currentLevel << ", stored " << stored << ")";
    // The next row starts from the real count, not the expected one, so one wrong row does not
    // make the later ones fail too.
    before = GameManager::completesCount;
  }
}

}  // namespace
