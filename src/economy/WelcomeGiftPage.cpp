/*
 * Asks the pop-up arbiter for the gift in Start and, when called back, shows the page and marks
 * the gift as given. The claim button passes the reward to CallbacksController and hides the page
 * again. Awake hides the page before Start asks, so IsOpen is false until Open has run.
 */
#include "economy/WelcomeGiftPage.h"

#include "ads/AdManager.h"
#include "economy/CallbacksController.h"
#include "ads/RewardPopUpMotion.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "services/PopUpArbiter.h"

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

const char* const WelcomeGiftPage::kGivenKey = "WelcomeGiftShown";

void WelcomeGiftPage::Start() {
  if (!PopUpArbiter::NewPlayer() || Settings().GetInt(kGivenKey, 0) == 1) return;
  // Asked for in play: the arbiter holds it until the first level's end page is up.
  PopUpArbiter::Request(
      PopUpArbiter::Kind::WelcomeGift,
      [] {
        // This can run long after Start, so it goes through the static pointer instead of a
        // captured this, and reads the key again in case the gift was shown meanwhile.
        if (!instance || Settings().GetInt(kGivenKey, 0) == 1) return false;
        instance->Open();
        return true;
      },
      [] { return instance && instance->IsOpen(); });
}

void WelcomeGiftPage::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool WelcomeGiftPage::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

void WelcomeGiftPage::Open() {
  // Stored on showing, not on claiming: a player who quits with the page open is not offered the
  // gift again.
  Settings().SetInt(kGivenKey, 1);
  if (GameObject* p = Page.get()) p->SetActive(true);
  if (Button* b = ClaimBtn.get()) b->SetInteractable(true);
  SpringInFromAbove(PopUp.get(), {0, 0, 0}, 0.4f);
}

void WelcomeGiftPage::claimBtnClick() {
  // Close hides the page, so a second tap finds it shut and claims nothing.
  if (!IsOpen()) return;
  const int reward = AdManager::instance ? AdManager::instance->WelcomeGiftReward : 0;
  if (CallbacksController* c = CallbacksController::instance)
    c->AddCoins(reward, AdManager::RewardDescType::WelcomeGift, AdManager::RewardType::WelcomeGift);
  if (Button* b = ClaimBtn.get()) b->SetInteractable(false);
  Close();
}

void WelcomeGiftPage::Close() {
  if (GameObject* p = Page.get()) p->SetActive(false);
}
