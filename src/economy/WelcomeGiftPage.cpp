#include "economy/WelcomeGiftPage.h"

#include "ads/AdManager.h"
#include "economy/CallbacksController.h"
#include "ads/RewardPopUpMotion.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"

using namespace pf;

WelcomeGiftPage* WelcomeGiftPage::instance = nullptr;
static pf::RunStatic s_instance(WelcomeGiftPage::instance);

PF_REGISTER_COMPONENT(WelcomeGiftPage) {
  t.Field("Page", &WelcomeGiftPage::Page);
  t.Field("PopUp", &WelcomeGiftPage::PopUp);
  t.Field("ClaimBtn", &WelcomeGiftPage::ClaimBtn);
  t.Field("Desc", &WelcomeGiftPage::Desc);
  t.Op("Open", &WelcomeGiftPage::Open);
  t.Op("claimBtnClick", &WelcomeGiftPage::claimBtnClick);
  t.Op("Close", &WelcomeGiftPage::Close);
}

void WelcomeGiftPage::Awake() {
  instance = this;
  if (GameObject* p = Page.get()) p->SetActive(false);
}

void WelcomeGiftPage::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool WelcomeGiftPage::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

void WelcomeGiftPage::Open() {
  if (GameObject* p = Page.get()) p->SetActive(true);
  if (Button* b = ClaimBtn.get()) b->SetInteractable(true);
  SpringInFromAbove(PopUp.get(), {0, 0, 0}, 0.4f);
}

void WelcomeGiftPage::claimBtnClick() {
  if (!IsOpen()) return;
  const int reward = AdManager::instance ? AdManager::instance->WelcomeGiftReward : 0;
  if (CallbacksController* c = CallbacksController::instance)
    c->AddCoins(reward, AdManager::RewardDescType::WelcomeGift, AdManager::RewardType::WelcomeGift);
  if (Button* b = ClaimBtn.get()) b->SetInteractable(false);
  Close();
}

void WelcomeGiftPage::Close() {
  const bool wasOpen = IsOpen();
  if (GameObject* p = Page.get()) p->SetActive(false);
  if (wasOpen)
    if (AdManager* ad = AdManager::instance) ad->LoadFirstScene();
}
