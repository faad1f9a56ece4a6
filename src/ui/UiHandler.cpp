#include "ui/UiHandler.h"

#include "ads/AdManager.h"
#include "game/GameEnums.h"
#include "game/LevelSelectionHandler.h"
#include "game/GameManager.h"
#include "game/Timer.h"
#include "platform/object_tweens.h"
#include "platform/render.h"
#include "platform/settings.h"

using namespace pf;

PF_REGISTER_COMPONENT(UiHandler) {
  t.Base<UIHandlerBase>();
  t.Field("levelTxt", &UiHandler::levelTxt);
  t.Field("lcLevelNumTxt", &UiHandler::lcLevelNumTxt);
  t.Field("scoreTxt", &UiHandler::scoreTxt);
  t.Field("LCMenuObj", &UiHandler::LCMenuObj);
  t.Field("bossLvlBtn", &UiHandler::bossLvlBtn);
  t.Field("NextLvlBtn", &UiHandler::NextLvlBtn);
  t.Field("chestBtn", &UiHandler::chestBtn);
  t.Field("keys", &UiHandler::keys);
  t.Field("comingSoonPopup", &UiHandler::comingSoonPopup);
  t.Op("NextLevel", &UiHandler::NextLevel);
  t.Op("OnlyRetry", &UiHandler::OnlyRetry);
  t.Field("bonusTriggerLevels", &UiHandler::bonusTriggerLevels);
  t.Field("pageBeforeStore", &UiHandler::pageBeforeStore);
  t.Field("helpPanel", &UiHandler::helpPanel);
  t.Op("HideHelp", &UiHandler::HideHelp);
  t.Op("OpenStore", &UiHandler::OpenStore);
  t.Op("CloseStore", &UiHandler::CloseStore);
  t.Op("PauseGame", &UiHandler::PauseGame);
  t.Op("ResumeGame", &UiHandler::ResumeGame);
  t.Op("ShowStoredKeys", &UiHandler::ShowStoredKeys);
}

void UiHandler::Awake() {
  UIHandlerBase::Awake();
  if (Canvas* c = GetComponent<Canvas>()) c->SetEnabled(true);
}

void UiHandler::ShowStoredKeys() {
  int n = Settings().GetInt(GameEnums::keysCollected, 0);
  for (size_t i = 0; i < keys.size(); ++i)
    if (GameObject* k = keys[i].get()) k->SetActive(static_cast<int>(i) < n);
}

Sequence UiHandler::CollectAKey(int indx) {
  if (indx < 0 || indx >= static_cast<int>(keys.size())) co_return;
  Ref<GameObject> key = keys[static_cast<size_t>(indx)];
  if (GameObject* k = key.get()) {
    k->SetActive(true);
    PlayTween(PunchScale(k, {0.6f, 0.6f, 0.6f}, 0.6f));
  }
  co_await Wait(0.6);
}

Sequence UiHandler::ShowScores() {
  co_await Wait(0.2);
  if (Text* t = scoreTxt.get()) t->text = "TIME " + Timer::Format(Timer::TimeSpent());
}

void UiHandler::PauseGame() {
  UIHandlerBase::PauseGame();
  Time().timeScale = 0;
}

void UiHandler::ResumeGame() {
  UIHandlerBase::ResumeGame();
  Time().timeScale = 1;
}

void UiHandler::HideHelp() {
  if (GameObject* h = helpPanel.get()) h->SetActive(false);
}

void UiHandler::OpenStore(int pageIndex) {
  pageBeforeStore = pageIndex;
  ShowPage(6);
}

void UiHandler::CloseStore() { ShowPage(pageBeforeStore == -1 ? 5 : pageBeforeStore); }

void UiHandler::NextLevel() {
  Ref<UiHandler> self = this;
  if (AdManager* ad = AdManager::instance) {
    ad->CheckUpgradeUnlockPopup(LevelSelectionHandler::currentLevel + 1, [self] {
      if (UiHandler* u = self.get()) u->OnNextFun();
    });
  } else {
    OnNextFun();
  }
}

void UiHandler::OnNextFun() {
  GameManager* gm = GameManager::Instance;
  const int level = LevelSelectionHandler::currentLevel;
  const int count = gm ? static_cast<int>(gm->levelsList.size()) : 0;
  if (level >= count) {
    if (GameObject* p = comingSoonPopup.get()) p->SetActive(true);
    return;
  }
  int& unlocked = LevelSelectionHandler::unlockedLevels;
  unlocked = Settings().GetInt(GameEnums::levelsCompleted, 1);
  if (level >= unlocked - 1) ++unlocked;
  Settings().SetInt(GameEnums::levelsCompleted, unlocked);
  Time().timeScale = 1;
  for (int b : bonusTriggerLevels) {
    if (b == level) {
      GameManager::isBonusLevel = true;
      StartPageIndex = 0;
      OnlyRetry();
      return;
    }
  }
  NextClickFunction();
}

void UiHandler::NextClickFunction() {
  if (GameObject* l = LoadingDelayObj.get()) l->SetActive(true);
  GameManager* gm = GameManager::Instance;
  const int fromLevel = gm ? gm->ShowHomeBtnsFromLevel : 5;
  if (LevelSelectionHandler::currentLevel < fromLevel || Settings().GetInt("MenuActivated", 0) != 0) {
    if (GameManager::completesForUpgrade > 5) {
      if (GameObject* l = LoadingDelayObj.get()) l->SetActive(false);
      GameManager::completesForUpgrade = 0;
      StartSequence(ShowPageFun(3, 0), "ShowPageFun");
      StartPageIndex = 0;
      if (gm) gm->InitLevel();
      return;
    }
    StartPageIndex = 0;
    engine().LoadScene(engine().ActiveSceneName());
    return;
  }
  Settings().SetInt("MenuActivated", 1);
  StartPageIndex = 0;
  engine().LoadScene("MenuScene");
}

void UiHandler::OnlyRetry() {
  if (GameObject* l = LoadingDelayObj.get()) l->SetActive(true);
  Settings().SetInt("IsSameLevelPlaying", 1);
  Time().timeScale = 1;
  ++totalRetrys;
  engine().LoadScene(engine().ActiveSceneName());
  StartPageIndex = 0;
}
