// The shell in the shipped scenes: the menu page, the back key's exit panel in every scene,
// the toast strip, back buttons and the settings page with its stored toggles.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "ads/AdManager.h"
#include "app/Services.h"
#include "economy/SplRewardHandler.h"
#include "services/StoreManager.h"
#include "platform/input/input.h"
#include "platform/os/clipboard.h"
#include "platform/render/render.h"
#include "shell/ButtonSound.h"
#include "shell/ExitPopUp.h"
#include "shell/MenuPageHandler.h"
#include "shell/NativeShareHandler.h"
#include "shell/PageBackButton.h"
#include "shell/Settings.h"
#include "services/SoundManager.h"
#include "shell/ToastHandler.h"
#include "support/TestSupport.h"
#include "game/GameEnums.h"
#include "game/LevelState.h"
#include "ui/LevelSelectionHandler.h"

using pf::Animator;
using pf::Button;
using pf::GameObject;
using pf::OS;
using pf::Text;
using pf::engine;

namespace {

class ShellScenesTest : public pf::test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    InstallGameServices(true);
    engine().SetInputHook([] { pf::Input().BeginFrame(); });
  }
  void TearDown() override {
    engine().SetInputHook(nullptr);
    SceneTest::TearDown();
  }
  void Load(const std::string& scene) { ASSERT_TRUE(engine().LoadSceneNow(scene)) << engine().LastError(); }
  static void PressKey(pf::Key k) {
    pf::Input().Push({pf::InputEvent::Type::KeyDown, {}, k});
    engine().Frame(1.0f / 60);
    pf::Input().Push({pf::InputEvent::Type::KeyUp, {}, k});
    engine().Frame(1.0f / 60);
  }
  static GameObject* Find(const std::string& path) { return engine().Find(path); }
  static void Click(const std::string& path) {
    GameObject* o = engine().Find(path);
    ASSERT_NE(o, nullptr) << path;
    o->GetComponent<Button>()->Click();
  }
  static Animator* Toggle(const std::string& name) {
    return Find("/Canvas/SettingsPage/Panel/" + name + "/" + name + "Switch")->GetComponent<Animator>();
  }
};

TEST_F(ShellScenesTest, TheMenuShowsTheWalletMarksTheVisitAndPlaysTheLevelScene) {
  StoreManager::AddCoins(1234 - StoreManager::GetCoins(), false);
  Load("MenuScene");
  Run(0.2);
  ASSERT_NE(MenuPageHandler::Instance, nullptr);
  EXPECT_EQ(pf::Settings().GetInt("IsSameLevelPlaying", 0), 0) << "PLAY goes on with a level not won yet";
  Text* coins = Find("/Canvas/MenuPage/Coins/Amount")->GetComponent<Text>();
  EXPECT_EQ(coins->text, "1234");
  // A page elsewhere changed the balance: the menu shows it again when told.
  StoreManager::AddCoins(66, false);
  MenuPageHandler::Instance->SetCoinsValue();
  EXPECT_EQ(coins->text, "1300");
  Click("/Canvas/MenuPage/MoreGamesBtn");
  // No director (the menu opened directly): more games does nothing, the page still works.
  MenuPageHandler::Instance->PlayBtnClick();
  Run(0.1);
  EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New");
}

// The offer canvas is one prefab in both scenes: each scene's copy is tied to that scene's own
// SPECIAL control, and "Menu" is the menu scene itself, object for object.
TEST_F(ShellScenesTest, TheSharedOfferCanvasUsesEachScenesOwnSpecialControl) {
  struct Case {
    const char* scene;
    const char* special;
  } cases[] = {{"MenuScene", "/Canvas/MenuPage/Offers/SpecialBtn"},
               {"Menu", "/Canvas/MenuPage/Offers/SpecialBtn"},
               {"MainGame_New", "/Canvas/Pause/Offers/SpecialBtn"}};
  size_t menuObjects = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.scene);
    Load(c.scene);
    // A frame: the clock service kept from the scene before ends the new copy.
    engine().Frame(1.0f / 60);
    size_t objects = engine().ObjectCount();
    if (std::string(c.scene) == "MenuScene") {
      menuObjects = objects;
    } else if (std::string(c.scene) == "Menu") {
      EXPECT_EQ(objects, menuObjects);
    }
    auto* offers = Find("/OffersCanvas/SpecialRewards")->GetComponent<SplRewardHandler>();
    ASSERT_NE(offers, nullptr);
    ASSERT_NE(offers->SplRewardBtn.get(), nullptr);
    std::string path;  // the control may sit on a page that is off: its path, not a lookup
    for (GameObject* o = offers->SplRewardBtn->gameObject(); o; o = o->transform().parent()) path = "/" + o->name + path;
    EXPECT_EQ(path, c.special);
  }
}

// Every scene the back key may reach carries the panel; the panel stops the game clock and a
// second press (or NO) brings it back.
TEST_F(ShellScenesTest, TheBackKeyOpensTheExitPanelInEveryScene) {
  for (const char* scene : {"Startup", "MenuScene", "Menu", "MainGame_New", "SetLevel"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    Run(0.1);
    ASSERT_NE(ExitPopUp::instance, nullptr);
    GameObject* panel = ExitPopUp::instance->PopUp_NoAd.get();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->activeSelf());
    PressKey(pf::Key::Escape);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(ExitPopUp::instance->isNativeExtiOpened);
    EXPECT_EQ(pf::Time().timeScale, 0.0f);
    PressKey(pf::Key::Escape);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(pf::Time().timeScale, 1.0f);
    PressKey(pf::Key::Escape);
    Click("/ShellCanvas/ExitPanel/Panel/NoBtn");
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(pf::Time().timeScale, 1.0f);
    EXPECT_FALSE(OS::Get().QuitRequested());
    PressKey(pf::Key::Escape);
    Click("/ShellCanvas/ExitPanel/Panel/YesBtn");
    EXPECT_TRUE(OS::Get().QuitRequested());
    OS::Get().Reset();
    pf::Time().timeScale = 1;
  }
}

// The share sheet's handler sits in every scene (the director's share goes through it).
TEST_F(ShellScenesTest, EverySceneCarriesTheShareHandler) {
  for (const char* scene : {"Startup", "MenuScene", "MainGame_New", "SetLevel", "AdsTestMenu"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    ASSERT_NE(NativeShareHandler::Instance, nullptr);
    NativeShareHandler::Instance->NativeShareLink();
    EXPECT_EQ(NativeShareHandler::Instance->appUrl, AdManager::StoreLink());
    EXPECT_NE(pf::Clipboard::Text().find("All New Exciting Game"), std::string::npos);
  }
}

// The menu's level list: one button per shipped level, twenty a page; a locked level plays
// nothing, an open one plays behind the list's loading screen, and X brings the menu back.
TEST_F(ShellScenesTest, TheLevelListHasEveryShippedLevelAndPlaysOnlyOpenOnes) {
  pf::Settings().SetInt(GameEnums::levelsCompleted, 3);
  Load("MenuScene");
  Run(0.2);
  Click("/Canvas/MenuPage/LevelsBtn");
  Run(0.1);
  LevelSelectionHandler* list = LevelSelectionHandler::Instance;
  ASSERT_NE(list, nullptr);
  const size_t levels = pf::test::ShippedLevels().size();
  EXPECT_EQ(list->lvlButtons.size(), levels);
  EXPECT_EQ(list->PageCount(), static_cast<int>((levels + 19) / 20));
  GameObject* menu = MenuPageHandler::Instance->MainObj.get();
  EXPECT_FALSE(menu->activeSelf());
  Button* locked = list->lvlButtons[3].get();
  ASSERT_NE(locked, nullptr);
  ASSERT_NE(list->loadingScreen.get(), nullptr);
  EXPECT_FALSE(locked->interactable);
  EXPECT_TRUE(locked->transform().Find("lock")->activeSelf());
  list->PlayLevel(4);
  EXPECT_FALSE(list->loadingScreen->activeSelf());
  // The arrows turn the pages, one shown at a time, and stop at the ends.
  EXPECT_FALSE(list->prevBtn->activeSelf());
  Click("/Canvas/LevelSelection/Nav/NextBtn");
  EXPECT_EQ(list->ShownPage(), 1);
  EXPECT_FALSE(list->levelSlider->transform().children()[0]->activeSelf());
  EXPECT_TRUE(list->levelSlider->transform().children()[1]->activeSelf());
  EXPECT_EQ(list->pageTxt->text, "2 / " + std::to_string(list->PageCount()));
  Click("/Canvas/LevelSelection/Nav/PrevBtn");
  EXPECT_EQ(list->ShownPage(), 0);
  EXPECT_FALSE(list->prevBtn->activeSelf());
  Click("/Canvas/LevelSelection/BackBtn");
  EXPECT_TRUE(menu->activeSelf());
  EXPECT_FALSE(list->gameObject()->activeSelf());

  Click("/Canvas/MenuPage/LevelsBtn");
  Click("/Canvas/LevelSelection/Strip/Page1/Level2");
  EXPECT_TRUE(list->loadingScreen->activeSelf());
  EXPECT_EQ(LevelState::chosenLevel, 2);
  Run(4.5);
  EXPECT_EQ(engine().ActiveSceneName(), "MenuScene");  // the bar fills for five seconds
  Run(0.7);
  EXPECT_EQ(engine().ActiveSceneName(), "MainGame_New");
  EXPECT_EQ(LevelSelectionHandler::currentLevel, 2);
  EXPECT_EQ(pf::Settings().GetInt(GameEnums::levelsCompleted, 0), 3);
}

TEST_F(ShellScenesTest, EverySceneHasItsSoundAndEveryButtonClicks) {
  for (const char* scene : {"Startup", "MenuScene", "Menu", "MainGame_New", "SetLevel"}) {
    SCOPED_TRACE(scene);
    Load(scene);
    Run(0.1);
    EXPECT_NE(SoundManager::obj, nullptr) << "the buttons would be silent";
    std::vector<std::string> silent;
    engine().ForEachObject([&](GameObject* g) {
      if (g->GetComponent<Button>() && !g->GetComponent<ButtonSound>()) silent.push_back(g->Path());
    });
    EXPECT_TRUE(silent.empty()) << silent.front();
  }
}

TEST_F(ShellScenesTest, ClosingTheExitPanelOverAPausedLevelKeepsItPaused) {
  Load("MenuScene");
  Run(0.1);
  pf::Time().timeScale = 0;  // a pause page is showing
  PressKey(pf::Key::Escape);
  PressKey(pf::Key::Escape);
  EXPECT_EQ(pf::Time().timeScale, 0.0f);
  // Leaving the scene with the panel open does not freeze the next one.
  pf::Time().timeScale = 1;
  PressKey(pf::Key::Escape);
  Load("MenuScene");
  EXPECT_EQ(pf::Time().timeScale, 1.0f);
}

TEST_F(ShellScenesTest, ConfirmingTheExitEndsAHeadlessRunWithCodeZero) {
  pf::test::TempDir dir;
  pf::test::WriteFile(dir / "exit.txt", "0.5 key escape\n1.0 tap YesBtn\n1.5 key escape\n");
  std::string args = "--headless --scene MainGame_New --seconds 30 --data-dir " + dir.str() + " --script " +
                     (dir / "exit.txt") + " --dump-state " + (dir / "dump.json");
  pf::test::RunResult r = pf::test::RunPinfish(args);
  EXPECT_EQ(r.code, 0);
  nlohmann::json dump = nlohmann::json::parse(pf::test::ReadFile(dir / "dump.json"), nullptr, false);
  ASSERT_FALSE(dump.is_discarded());
  EXPECT_EQ(dump["os"]["quit"], true);
  // The run ended at the confirmation: the escape after it never closed the panel, so the
  // level clock did not run on for the rest of the 30 seconds.
  EXPECT_LT(dump["statics"]["Timer.timeSpend"].get<double>(), 2.0);
}

TEST_F(ShellScenesTest, ASecondToastReplacesTheFirstAndTheStripHidesItselfInRealTime) {
  Load("MenuScene");
  Run(0.1);
  ASSERT_NE(ToastHandler::Instance, nullptr);
  GameObject* strip = ToastHandler::Instance->gameObject();
  EXPECT_FALSE(strip->activeSelf());
  AdManager::ToastShower("500 coins added successfully");
  EXPECT_TRUE(strip->activeSelf());
  Run(2.0);
  AdManager::ToastShower("Rewarded");
  EXPECT_EQ(ToastHandler::Instance->ToastTxt->text, "Rewarded");
  Run(1.0);  // the first toast's hide time has passed: the second stays its full time
  EXPECT_TRUE(strip->activeSelf());
  pf::Time().timeScale = 0;  // paused: the strip still leaves
  Run(2.0);
  EXPECT_FALSE(strip->activeSelf());
  pf::Time().timeScale = 1;
}

TEST_F(ShellScenesTest, ABackButtonTakesOnePressUntilItIsShownAgain) {
  Load("MenuScene");
  Run(0.1);
  Click("/Canvas/MenuPage/SettingsBtn");
  Run(1.0);
  GameObject* back = Find("/Canvas/SettingsPage/Panel/BackBtn");
  ASSERT_NE(back, nullptr);
  back->GetComponent<Button>()->Click();
  EXPECT_FALSE(back->GetComponent<Button>()->interactable);
  Run(1.5);
  EXPECT_FALSE(Find("/Canvas/SettingsPage"));  // the page tweened out
  Click("/Canvas/MenuPage/SettingsBtn");
  Run(1.0);
  EXPECT_TRUE(Find("/Canvas/SettingsPage/Panel/BackBtn")->GetComponent<Button>()->interactable);
}

// CALM MOTION starts off, is stored as reducedMotion and stills the menu behind the page at
// once (a turning bubble, the gliding fish); off again, they move.
TEST_F(ShellScenesTest, CalmMotionStartsOffIsStoredAndStillsTheMenuAtOnce) {
  Load("MenuScene");
  Run(0.1);
  Click("/Canvas/MenuPage/SettingsBtn");
  Run(1.0);
  EXPECT_FALSE(Toggle("Motion")->GetBool("isOn"));
  GameObject* bubble = Find("/Canvas/Decor/Bubble1");
  GameObject* fish = Find("/Canvas/MenuPage/FishSwim");
  ASSERT_TRUE(bubble && fish);
  auto pose = [&] { return std::pair{bubble->transform().localRotation(), fish->transform().position().x}; };
  Click("/Canvas/SettingsPage/Panel/Motion/MotionSwitch");
  EXPECT_EQ(pf::Settings().GetInt("reducedMotion", 0), 1);
  Run(0.1);
  auto held = pose();
  Run(1.0);
  EXPECT_EQ(pose(), held);
  Click("/Canvas/SettingsPage/Panel/Motion/MotionSwitch");
  EXPECT_EQ(pf::Settings().GetInt("reducedMotion", 1), 0);
  Run(1.0);
  EXPECT_NE(pose().first, held.first);
  EXPECT_NE(pose().second, held.second);

  Click("/Canvas/SettingsPage/Panel/Motion/MotionSwitch");
  engine().StartRun();  // a new run shows the stored setting
  InstallGameServices(true);
  Load("MenuScene");
  Run(0.1);
  Click("/Canvas/MenuPage/SettingsBtn");
  Run(1.0);
  EXPECT_TRUE(Toggle("Motion")->GetBool("isOn"));
}

TEST_F(ShellScenesTest, SettingsTogglesStartOnAreStoredAndSurviveARestart) {
  Load("MenuScene");
  Run(0.1);
  Click("/Canvas/MenuPage/SettingsBtn");
  Run(1.0);
  for (const char* t : {"Sound", "Music", "Vibration"}) EXPECT_TRUE(Toggle(t)->GetBool("isOn")) << t;
  Click("/Canvas/SettingsPage/Panel/Sound/SoundSwitch");
  Click("/Canvas/SettingsPage/Panel/Music/MusicSwitch");
  EXPECT_TRUE(SoundManager::ismutesound);
  EXPECT_TRUE(SoundManager::ismutemusic);
  EXPECT_EQ(pf::Settings().GetInt("soundsIsOn", 1), 0);
  EXPECT_EQ(pf::Settings().GetInt("musicIsOn", 1), 0);
  // Vibration: off is silent, on vibrates once for 200 ms as feedback.
  Click("/Canvas/SettingsPage/Panel/Vibration/VibrationSwitch");
  EXPECT_EQ(pf::Settings().GetInt("_vibration", 1), 0);
  EXPECT_TRUE(OS::Get().Requests().empty());
  Click("/Canvas/SettingsPage/Panel/Vibration/VibrationSwitch");
  EXPECT_EQ(pf::Settings().GetInt("_vibration", 0), 1);
  EXPECT_EQ(OS::Get().Requests(), std::vector<std::string>{"vibrate 200"});
  Click("/Canvas/SettingsPage/Panel/Vibration/VibrationSwitch");

  // A new run: the statics start over, the store remains.
  engine().StartRun();
  InstallGameServices(true);
  Load("MenuScene");
  Run(0.1);
  EXPECT_TRUE(SoundManager::ismutesound);
  EXPECT_TRUE(SoundManager::ismutemusic);
  Click("/Canvas/MenuPage/SettingsBtn");
  Run(1.0);
  for (const char* t : {"Sound", "Music", "Vibration"}) EXPECT_FALSE(Toggle(t)->GetBool("isOn")) << t;
  // Music back on restarts the menu music.
  Click("/Canvas/SettingsPage/Panel/Music/MusicSwitch");
  EXPECT_FALSE(SoundManager::ismutemusic);
  EXPECT_EQ(pf::Settings().GetInt("musicIsOn", 0), 1);
}

TEST_F(ShellScenesTest, HomeFromTheSettingsPageLoadsTheMenuAfterAFifthOfASecond) {
  Load("MenuScene");
  Run(0.1);
  Click("/Canvas/MenuPage/SettingsBtn");
  Run(1.0);
  Click("/Canvas/SettingsPage/Panel/HomeBtn");
  uint64_t loads = engine().SceneLoadCount();
  Run(0.1);
  EXPECT_EQ(engine().SceneLoadCount(), loads);
  Run(0.2);
  EXPECT_EQ(engine().SceneLoadCount(), loads + 1);
  EXPECT_EQ(engine().ActiveSceneName(), "MenuScene");
}

TEST_F(ShellScenesTest, TheAdvertTestMenuShowsItsOwnCoinsAndReachesItsTestScenes) {
  pf::Settings().SetInt("MyCoins", 250);
  Load("AdsTestMenu");
  Run(0.1);
  EXPECT_EQ(Find("/Canvas/Coins")->GetComponent<Text>()->text, "Coins:250");
  Click("/Canvas/PlayClickBtn");
  Run(0.1);
  EXPECT_EQ(engine().ActiveSceneName(), "LevelSelectionSample");
  Click("/Canvas/BackBtn");
  Run(0.1);
  EXPECT_EQ(engine().ActiveSceneName(), "AdsTestMenu");
  Click("/Canvas/AdsCheckButtonClickBtn");
  Run(0.1);
  EXPECT_EQ(engine().ActiveSceneName(), "AdsCheckPage");
}

TEST_F(ShellScenesTest, TheLoadingLabelStartsEmptyEachTimeAndSpellsItsWordWhilePaused) {
  Load("MainGame_New");
  Run(0.1);
  GameObject* cover = Find("/Canvas/LoadingDelay");
  ASSERT_EQ(cover, nullptr);  // hidden until asked for
  pf::Time().timeScale = 0;
  GameObject* canvas = Find("/Canvas");
  GameObject* overlay = canvas->transform().Find("LoadingDelay");
  ASSERT_NE(overlay, nullptr);
  overlay->SetActive(true);
  Text* label = overlay->transform().Find("Text")->GetComponent<Text>();
  EXPECT_EQ(label->text, "");
  Run(0.5);
  EXPECT_FALSE(label->text.empty());
  EXPECT_EQ(std::string("Loading...").rfind(label->text, 0), 0u) << label->text;
  overlay->SetActive(false);
  overlay->SetActive(true);
  EXPECT_EQ(label->text, "");
  pf::Time().timeScale = 1;
}

TEST_F(ShellScenesTest, TheFirstRunGoesFullScreenOnceASecondAfterTheStart) {
  Load("Startup");
  Run(0.9);
  EXPECT_FALSE(OS::Get().FullScreen());
  Run(0.2);
  EXPECT_TRUE(OS::Get().FullScreen());
  EXPECT_EQ(pf::Settings().GetInt("EnableFullScreen", 0), 1);
  // Second run: nothing is switched.
  OS::Get().Reset();
  engine().StartRun();
  InstallGameServices(true);
  Load("Startup");
  Run(1.5);
  EXPECT_FALSE(OS::Get().FullScreen());
}

}  // namespace


namespace {
TEST_F(ShellScenesTest, TheMenusEntryCoverFadesThenRemovesItself) {
  Load("MenuScene");
  Run(0.1);
  ASSERT_NE(engine().Find("/Canvas/Transition"), nullptr);
  ASSERT_NE(MenuPageHandler::Instance, nullptr);
  Run(1.2);
  EXPECT_EQ(engine().Find("/Canvas/Transition"), nullptr) << "a clear page over the menu for the rest of the visit";
  EXPECT_FALSE(MenuPageHandler::Instance->ScreenTransitionObj) << "the menu's reference lets go of it";
  Click("/Canvas/MenuPage/SettingsBtn");  // the menu under it still answers
  EXPECT_TRUE(engine().Find("/Canvas/SettingsPage")->activeInHierarchy());
}
}  // namespace
