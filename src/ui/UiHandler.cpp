#include "ui/UiHandler.h"

#include "game/GameEnums.h"
#include "game/LevelState.h"
#include "services/PopUpArbiter.h"
#include "services/StoreManager.h"
#include "platform/store/settings.h"
#include "platform/input/input_record.h"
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
  t.Field("bonusCoins", &UiHandler::bonusCoins);
  t.Field("bonusCoinsPerSecond", &UiHandler::bonusCoinsPerSecond);
  t.Field("bonusTimeTxt", &UiHandler::bonusTimeTxt);
  t.Field("bonusCoinsTxt", &UiHandler::bonusCoinsTxt);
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

// The store view is page 6 with the fish progress in place of the new-fish news: the newest fish
// and the levels to the next one, so it claims nothing when no fish is waiting.
void UiHandler::OpenStore(int pageIndex) {
  if (PopUpArbiter::Busy() || storeView_) return;  // one overlay at a time
  pageBeforeStore = pageIndex;
  SetFishUnlockMode(true);
  if (Text* info = fishUnlockInfo.get())
    info->text = FishProgressLine(FishShop(), Settings().GetInt(GameEnums::fishesAvailable, 0), LevelState::completesCount,
                                  levelsTarget);
  ShowPage(6);
  Ref<UiHandler> self = this;
  PopUpArbiter::Track(PopUpArbiter::Kind::NewFish, [self] {
    UiHandler* u = self.get();
    if (!u || !u->storeView_) return false;
    auto shown = [u](size_t i) { return i < u->pages.size() && u->pages[i] && u->pages[i]->activeSelf(); };
    // Page 6 comes on a frame after the request.
    return u->currentPageIndex == 6 || shown(6) || shown(3);
  });
}

void UiHandler::CloseStore() {
  SetFishUnlockMode(false);
  // Back to where the store was opened from, as it was (no second arrival).
  ReturnToPage(pageBeforeStore == -1 ? 5 : pageBeforeStore);
}

void UiHandler::CloseFishSelection() {
  if (!storeView_) {
    UIHandlerBase::CloseFishSelection();
    return;
  }
  if (pages.size() > 6) {
    if (GameObject* p = pages[3].get()) p->SetActive(false);
    if (GameObject* p = pages[6].get()) p->SetActive(true);
  }
}

int UiHandler::BonusPay(int secondsLeft) const {
  return bonusCoins + bonusCoinsPerSecond * (secondsLeft > 0 ? secondsLeft : 0);
}

void UiHandler::ShowBonusPay(int secondsLeft) {
  const int coins = BonusPay(secondsLeft);
  LevelState::coinsCollected = coins;
  // The level-complete page that would have cleared it is not shown.
  LevelState::isBossLevel = false;
  if (Text* t = bonusTimeTxt.get()) t->text = std::to_string(secondsLeft > 0 ? secondsLeft : 0) + " Sec";
  if (Text* t = bonusCoinsTxt.get()) t->text = "+" + std::to_string(coins);
  // Paid once the page is up; leaving sooner still pays it.
  StartSequence(CreditLater(2.5f, coins, false), "BonusPay");
}

void UiHandler::ShowMoves() {
  const InputRecord& rec = LevelRecord();
  // Shown while the level plays: the won level's stars come up in the same row.
  const int n = rec.Active() && InLevelScene() && LevelState::gameActive ? static_cast<int>(rec.actions().size()) : 0;
  if (n == shownMoves_) return;
  shownMoves_ = n;
  ShowScoreIngame(n > 0 ? "MOVES " + std::to_string(n) : "");
}
