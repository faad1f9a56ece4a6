#include "economy/StoreHandler.h"

#include "economy/RewardVideo.h"
#include "services/StoreManager.h"
#include "platform/core/run_state.h"
#include "shell/MenuPageHandler.h"
#include "shell/UIBase.h"

using namespace pf;

namespace {
// The menu's own coin display, when the page sits in the menu.
void RefreshMenuCoins() {
  if (MenuPageHandler* m = MenuPageHandler::Instance) m->SetCoinsValue();
}
}  // namespace

StoreHandler* StoreHandler::Instance = nullptr;
static pf::RunStatic s_instance(StoreHandler::Instance);

PF_REGISTER_COMPONENT(StoreHandler) {
  t.Field("MainObj", &StoreHandler::MainObj);
  t.Op("Open", &StoreHandler::Open);
  t.Op("RewardBtnClick", &StoreHandler::RewardBtnClick);
  t.Op("BackBtnClick", &StoreHandler::BackBtnClick);
  t.Op("Close", &StoreHandler::Close);
}

void StoreHandler::Awake() {
  Instance = this;
  if (GameObject* m = MainObj.get()) m->SetActive(false);
}

void StoreHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void StoreHandler::Open() {
  if (GameObject* m = MainObj.get()) m->SetActive(true);
}

void StoreHandler::RewardBtnClick() {
  // Each earned video pays once; the page closing meanwhile does not take the coins away.
  AskRewardVideo<StoreHandler>(this, [](StoreHandler&) { StoreManager::AddCoins(kVideoCoins, true); });
}

void StoreHandler::BackBtnClick() {
  RefreshMenuCoins();
  GameObject* m = MainObj.get();
  if (!m || !m->activeSelf()) return;
  // With a UIBase the elements tween out and Close is not called from here; without one the page
  // is hidden at once.
  if (UIBase* ui = m->GetComponent<UIBase>()) ui->TweenOutAllElements();
  else Close();
}

void StoreHandler::Close() {
  // Close is also registered as an op of its own, so it refreshes the coin display without relying
  // on BackBtnClick.
  RefreshMenuCoins();
  if (GameObject* m = MainObj.get()) m->SetActive(false);
}
