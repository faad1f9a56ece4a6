#include "ui/UiHandler.h"

#include "services/StoreManager.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(UiHandler) {
  t.Base<UIHandlerBase>();
  t.Field("levelTxt", &UiHandler::levelTxt);
  t.Field("lcLevelNumTxt", &UiHandler::lcLevelNumTxt);
  t.Field("LCMenuObj", &UiHandler::LCMenuObj);
  t.Field("bossLvlBtn", &UiHandler::bossLvlBtn);
  t.Field("NextLvlBtn", &UiHandler::NextLvlBtn);
  t.Field("chestBtn", &UiHandler::chestBtn);
  t.Field("comingSoonPopup", &UiHandler::comingSoonPopup);
  t.Field("bonusTriggerLevels", &UiHandler::bonusTriggerLevels);
  t.Field("pageBeforeStore", &UiHandler::pageBeforeStore);
  t.Field("helpPanel", &UiHandler::helpPanel);
  t.Op("HideHelp", &UiHandler::HideHelp);
  t.Op("OpenStore", &UiHandler::OpenStore);
  t.Op("CloseStore", &UiHandler::CloseStore);
  t.Op("PauseGame", &UiHandler::PauseGame);
  t.Op("ResumeGame", &UiHandler::ResumeGame);
  t.Op("NextLevel", &UiHandler::NextLevel);
  t.Op("OnlyRetry", &UiHandler::OnlyRetry);
  t.Op("HomeBtnClick", &UiHandler::HomeBtnClick);
  t.Op("SkipLevel", &UiHandler::SkipLevel);
  t.Op("SkipLevelOld", &UiHandler::SkipLevelOld);
  t.Op("WatchToAddCoinsLF", &UiHandler::WatchToAddCoinsLF);
  t.Op("VideoContinue", &UiHandler::VideoContinue);
  t.Op("ShowFail", &UiHandler::ShowFail);
  t.Op("cancelTimer", &UiHandler::cancelTimer);
  t.Op("ExitGame", &UiHandler::ExitGame);
  t.Op("Retry", &UiHandler::Retry);
  t.Op("GoMenu", &UiHandler::GoMenu);
  t.Op("ResetGame", &UiHandler::ResetGame);
  t.Op("ContinueGame", &UiHandler::ContinueGame);
}

void UiHandler::Awake() {
  UIHandlerBase::Awake();
  if (Canvas* c = GetComponent<Canvas>()) c->SetEnabled(true);
}

void UiHandler::OnDestroy() {
  // Coins already announced on a page (flight under way, video watched) are paid even when the
  // scene is left before their moment: leaving quickly must not lose them.
  if (pendingCoins_ > 0) {
    int pay = pendingCoins_;
    pendingCoins_ = 0;
    StoreManager::PayOwed(pay, false);
  }
  UIHandlerBase::OnDestroy();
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
