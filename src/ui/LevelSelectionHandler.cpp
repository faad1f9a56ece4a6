/*
 * Opens and locks the level buttons from the stored progress, shows the strip page that holds the
 * newest open level, and turns a tap on an open level into a level start. Start copies the
 * progress into the static unlockedLevels before it calls RefreshVisualButtons and SetSlider,
 * since both work from that copy. The arrows and SetSlider's paged mode go through ShowStripPage,
 * which keeps page, arrows and label in step. PlayLevel reads the setting afresh and leaves its
 * choice in LevelState::chosenLevel before the loading screen or the scene load takes over.
 */
#include "ui/LevelSelectionHandler.h"

#include <algorithm>

#include "ads/AdManager.h"
#include "game/GameEnums.h"
#include "game/LevelState.h"
#include "platform/core/log.h"
#include "platform/core/run_state.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "shell/InGamePages.h"

using namespace pf;

int LevelSelectionHandler::currentLevel = 1;
int LevelSelectionHandler::unlockedLevels = 0;
LevelSelectionHandler* LevelSelectionHandler::Instance = nullptr;
static RunStatic r1(LevelSelectionHandler::Instance);

PF_REGISTER_COMPONENT(LevelSelectionHandler) {
  t.Field("lvlButtons", &LevelSelectionHandler::lvlButtons);
  t.Field("levelSlider", &LevelSelectionHandler::levelSlider);
  t.Field("adLinks", &LevelSelectionHandler::adLinks);
  t.Field("levelsPerPage", &LevelSelectionHandler::levelsPerPage);
  t.Field("prevBtn", &LevelSelectionHandler::prevBtn);
  t.Field("nextBtn", &LevelSelectionHandler::nextBtn);
  t.Field("pageTxt", &LevelSelectionHandler::pageTxt);
  t.Field("loadingScreen", &LevelSelectionHandler::loadingScreen);
  t.Field("loadingTxt", &LevelSelectionHandler::loadingTxt);
  t.Op("RefreshVisualButtons", &LevelSelectionHandler::RefreshVisualButtons);
  t.Op("SetSlider", &LevelSelectionHandler::SetSlider);
  t.Op("AdClick", &LevelSelectionHandler::AdClick);
  t.Op("PlayLevel", &LevelSelectionHandler::PlayLevel);
  t.Op("NextPage", &LevelSelectionHandler::NextPage);
  t.Op("PrevPage", &LevelSelectionHandler::PrevPage);
}
static RunStatic s1("LevelSelectionHandler.currentLevel", LevelSelectionHandler::currentLevel);
static RunStatic s2("LevelSelectionHandler.unlockedLevels", LevelSelectionHandler::unlockedLevels);
// With no page alive this gives an empty Var, so a reader can tell that from page 0.
static StaticRegistration s3("LevelSelectionHandler.shownPage", [] {
  return LevelSelectionHandler::Instance ? Var(LevelSelectionHandler::Instance->ShownPage()) : Var();
});

void LevelSelectionHandler::Awake() { Instance = this; }
void LevelSelectionHandler::OnDestroy() {
  // The pointer is cleared by its present owner alone: if a newer page has taken it in Awake, the
  // older one's destruction leaves it be.
  if (Instance == this) Instance = nullptr;
}

void LevelSelectionHandler::OnEnable() {
  // The menu scene has no page controller: the page reports its own visit.
  if (AdManager* ad = AdManager::instance)
    ad->RunActions(AdManager::PageType::LvlSelection, Settings().GetInt(GameEnums::levelsCompleted, 1),
                   Settings().GetInt(GameEnums::bestScore, 0));
}

void LevelSelectionHandler::Start() {
  unlockedLevels = Settings().GetInt(GameEnums::levelsCompleted, 1);
  // Labels count from 1, so slot 0 reads "Level 1". An empty slot is passed over but still uses up
  // its number.
  for (size_t i = 0; i < lvlButtons.size(); ++i) {
    Button* b = lvlButtons[i].get();
    if (!b) continue;
    if (GameObject* label = b->transform().Find("names/lName"))
      if (Text* t = label->GetComponent<Text>()) t->text = "Level " + std::to_string(i + 1);
  }
  RefreshVisualButtons();
  // Pages need no settling: the page with the newest level is up from the first frame (and a
  // later call would undo the player's first page turn).
  if (levelsPerPage > 0) SetSlider();
  else InvokeOp("SetSlider", 1.0);
}

// Opens the whole list first, then locks from index unlockedLevels on. With 3 levels stored and 10
// buttons, indexes 0 to 2 stay open and 3 to 9 are locked.
void LevelSelectionHandler::RefreshVisualButtons() {
  auto set = [](Button* b, bool open) {
    b->SetInteractable(open);
    if (GameObject* lock = b->transform().Find("lock")) lock->SetActive(!open);
    if (GameObject* sel = b->transform().Find("select")) sel->SetActive(open);
  };
  for (auto& rb : lvlButtons)
    if (Button* b = rb.get()) set(b, true);
  // A negative count is caught before the cast: as a size_t it would be huge and the loop would
  // lock nothing. A count past the list also locks nothing.
  for (size_t i = unlockedLevels < 0 ? 0 : static_cast<size_t>(unlockedLevels); i < lvlButtons.size(); ++i)
    if (Button* b = lvlButtons[i].get()) set(b, false);
}

void LevelSelectionHandler::SetSlider() {
  RectTransform* r = levelSlider.get();
  if (!r) return;
  if (levelsPerPage > 0) {
    // Levels count from 1 and pages from 0. With 10 per page, level 10 gives 9 / 10 = page 0 and
    // level 11 gives page 1; the max keeps a count of zero on page 0.
    ShowStripPage((std::max(unlockedLevels, 1) - 1) / levelsPerPage);
    return;
  }
  Vec2 p = r->anchoredPosition();
  // Each further level moves the strip 384 units left: x is 2860 for one level and 2476 for two.
  r->SetAnchoredPosition({3244.0f - 384.0f * static_cast<float>(unlockedLevels), p.y});
}

int LevelSelectionHandler::PageCount() const {
  RectTransform* r = levelSlider.get();
  return r ? static_cast<int>(r->transform().children().size()) : 0;
}

void LevelSelectionHandler::ShowStripPage(int page) {
  RectTransform* r = levelSlider.get();
  const int count = PageCount();
  // This must come before the clamp: with no pages the upper bound would be -1, below the lower
  // one, which std::clamp does not allow.
  if (!r || count == 0) return;
  shownPage_ = std::clamp(page, 0, count - 1);
  int i = 0;
  for (GameObject* p : r->transform().children()) p->SetActive(i++ == shownPage_);
  if (GameObject* b = prevBtn.get()) b->SetActive(shownPage_ > 0);
  if (GameObject* b = nextBtn.get()) b->SetActive(shownPage_ < count - 1);
  if (Text* t = pageTxt.get()) t->text = std::to_string(shownPage_ + 1) + " / " + std::to_string(count);
}

// Neither arrow checks the range, as ShowStripPage clamps it: on the last of 3 pages, 2 + 1 = 3
// becomes 2 again.
void LevelSelectionHandler::NextPage() { ShowStripPage(shownPage_ + 1); }
void LevelSelectionHandler::PrevPage() { ShowStripPage(shownPage_ - 1); }

void LevelSelectionHandler::AdClick(int _index) {
  if (_index < 0 || _index >= static_cast<int>(adLinks.size())) {
    LogError("AdClick: no link " + std::to_string(_index));
    return;
  }
  OS::Get().OpenURL(adLinks[static_cast<size_t>(_index)]);
}

void LevelSelectionHandler::PlayLevel(int level) {
  const int stored = Settings().GetInt(GameEnums::levelsCompleted, 1);
  // The stored progress can run past the buttons on the page, so both limits are tested.
  if (level < 1 || level > stored || level > static_cast<int>(lvlButtons.size())) {
    LogInfo("level " + std::to_string(level) + " is locked");
    return;
  }
  if (AdManager* ad = AdManager::instance) ad->RunActions(AdManager::Actiontype::LvlSelection_Play, level, 0);
  // With 5 stored, a tap on 3 sets chosenLevel to 3, while a tap on 5 sets 0 and so counts as
  // normal play.
  LevelState::chosenLevel = level < stored ? level : 0;
  InGamePages::StartPageIndex = 0;
  Time().timeScale = 1;
  if (Text* t = loadingTxt.get()) t->text = "LEVEL " + std::to_string(level);
  // With a loading screen, switching it on is the whole hand-over and no load starts here; the
  // scene is loaded directly when the reference is empty.
  if (GameObject* l = loadingScreen.get()) {
    l->SetActive(true);
  } else {
    engine().LoadScene("MainGame_New");
  }
}
