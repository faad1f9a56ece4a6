// The shipped level scene binds every designer field the pages, the collection, the controller
// and the sound manager rely on; every button clicks and does something.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Services.h"
#include "economy/ChestHandler.h"
#include "economy/ChestSelection.h"
#include "economy/CoinsStatus.h"
#include "economy/UpgradeHandler.h"
#include "flow/GameManager.h"
#include "platform/render/render.h"
#include "shell/ButtonSound.h"
#include "services/SoundManager.h"
#include "support/TestSupport.h"
#include "ui/UiHandler.h"

using namespace pf;

namespace {

// The tests run against the scene as shipped, so a field left empty in the layout fails here
// before a page needs it. If the scene cannot be loaded, the fatal check in SetUp keeps the test
// body from running on missing objects.
class LevelSceneBindingTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    InstallGameServices(true);
    ASSERT_TRUE(engine().LoadSceneNow("MainGame_New")) << engine().LastError();
  }
  // Each named field holds an object (arrays: at least `min` entries, none empty).
  static void ExpectBound(const Component* c, const std::vector<std::pair<const char*, size_t>>& fields) {
    // A fatal check in a helper ends only the helper; the calling test goes on with its next
    // statement.
    ASSERT_NE(c, nullptr);
    const TypeInfo* t = c->typeInfo();
    for (const auto& [name, min] : fields) {
      // Fields are looked up by name at run time, so a renamed field is reported as absent and
      // cannot slip through unchecked.
      const FieldInfo* f = t->FindField(name);
      ASSERT_NE(f, nullptr) << t->name << " has no field " << name;
      Var v = f->get(*c);
      // The minimum applies to arrays alone, so the 0 given for single fields has no effect. An
      // array longer than its minimum is still checked to its end: one empty entry among eight
      // pages fails even though seven are enough.
      if (v.IsArray()) {
        EXPECT_GE(v.size(), min) << t->name << "." << name;
        for (size_t i = 0; i < v.size(); ++i) EXPECT_FALSE(v[i].IsNull()) << t->name << "." << name << "[" << i << "]";
      } else {
        EXPECT_FALSE(v.IsNull()) << t->name << "." << name << " is not bound";
      }
    }
  }
};

TEST_F(LevelSceneBindingTest, EveryDesignerFieldOfThePagesIsBound) {
  // The minimums follow the indices and steps the code relies on: page 6 needs seven pages, and
  // the two rows of boss dots need 4 and 7 entries for the two lengths of the meter.
  ExpectBound(GameManager::Instance->_uiHandler.get(), {
      {"pages", 7}, {"_soundManager", 0}, {"LoadingDelayObj", 0}, {"textfields", 7}, {"starAnimators", 3},
      {"levelTxt", 0}, {"lcLevelNumTxt", 0}, {"LCMenuObj", 0}, {"NextLvlBtn", 0}, {"bossLvlBtn", 0}, {"chestBtn", 0},
      {"comingSoonPopup", 0}, {"lvlSkippedInfo", 0}, {"skipLevel", 0}, {"coinRef", 0}, {"creationPoint", 0},
      {"destinatioPoint", 0}, {"coinRefLf", 0}, {"destinatioPointLf", 0},
      {"bossSet1", 0}, {"bossSet2", 0}, {"bossProgressDots", 4}, {"bossProgressDots2", 7}, {"bossProgressBar", 0},
      {"bossEffectImg", 0}, {"fishProgressBar", 0}, {"fishProgressTxt", 0}, {"keys", 3}, {"keyRef", 0},
      {"keyOrgPoint", 0}, {"stars", 3}, {"fadeAnimator", 0}, {"bossIntro", 0}, {"FishBtn", 0}, {"sounOn", 0},
      {"soundOff", 0}, {"helpPanel", 0}, {"SettingsMenuObj", 0}});
  // The pages in their slots: 3 is the fish collection, 6 the fish-unlock pop-up.
  UiHandler* ui = GameManager::Instance->_uiHandler.get();
  EXPECT_NE(ui->pages[3]->GetComponent<UpgradeHandler>(), nullptr);
  EXPECT_EQ(ui->pages[6]->name, "Page6");
  // The chest page carries its selection component beside its handler.
  EXPECT_NE(engine().FindObjectOfType<ChestSelection>(true), nullptr);
  EXPECT_NE(engine().FindObjectOfType<ChestSelection>(true)->GetComponent<ChestHandler>(), nullptr);
}

TEST_F(LevelSceneBindingTest, TheCollectionTheControllerAndTheSoundManagerAreBound) {
  UpgradeHandler* up = engine().FindObjectOfType<UpgradeHandler>(true);
  ExpectBound(up, {{"upgrades", 9}, {"lockFish", 0}, {"fishPreview", 0}, {"selectBtn", 0}, {"buyBtn", 0},
                   {"fishBuyPriceTxt", 0}, {"prevBtn", 0}, {"nxtBtn", 0}, {"upgradeCamera", 0}, {"unlockEffect", 0},
                   {"blackScreen", 0}, {"videoRewardCoinsTxt", 0}, {"coinRef", 0}, {"destinatioPoint", 0}});
  ExpectBound(GameManager::Instance, {{"levelsList", 14}, {"_uiHandler", 0}, {"_helpHandler", 0}, {"lavaEffect", 0},
                                      {"lavaWaterContactEffect", 0}, {"blastEffect", 0}, {"waterSplashEffect", 0},
                                      {"stoneBrokenEffect", 0}});
  SoundManager* sound = engine().FindObjectOfType<SoundManager>(true);
  // The names are lookup keys and must match the component's fields letter for letter, unusual
  // spellings included.
  ExpectBound(sound, {{"MUSICSOURCE", 1}, {"SORUCE1", 0}, {"SOURCE2", 0}, {"SOURCE3", 0}, {"SOURCE4", 0}});
  // ExpectBound knows only a lower limit, so the exact number of clips is checked separately; a
  // fourth clip would fail here.
  EXPECT_EQ(sound->bg_music_clip.size(), 3u);  // play, fail jingle, complete jingle
  for (CoinsStatus* c : engine().FindObjectsOfType<CoinsStatus>(true)) ExpectBound(c, {{"txt", 0}});
}

TEST_F(LevelSceneBindingTest, EveryButtonClicksAndDoesSomething) {
  std::vector<Button*> buttons = engine().FindObjectsOfType<Button>(true);
  // The lower limit keeps the loop from passing on a scene that holds hardly any buttons.
  ASSERT_GT(buttons.size(), 30u);
  for (Button* b : buttons) {
    std::string path = b->gameObject()->Path();
    // The checks do not stop at the first failure, so one run lists the path of each button that
    // lacks a sound or a listener.
    EXPECT_NE(b->GetComponent<ButtonSound>(), nullptr) << path << " makes no click sound";
    EXPECT_FALSE(b->onClick.empty()) << path << " does nothing";
  }
}

}  // namespace
