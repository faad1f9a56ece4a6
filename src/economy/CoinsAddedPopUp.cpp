/*
 * Announces a coin amount and credits it once through a plain or a video claim. Awake hands
 * AdManager an opener that queues the pop-up with PopUpArbiter, and Open then stores the amount
 * and starts a new opening. Both claims end in Credit, and claimed_ and opening_ decide whether a
 * click or a video result still counts.
 */
#include "economy/CoinsAddedPopUp.h"

#include "services/PopUpArbiter.h"
#include <string>

#include "ads/RewardPopUpMotion.h"
#include "economy/RewardVideo.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"

using namespace pf;

CoinsAddedPopUp* CoinsAddedPopUp::instance = nullptr;
static pf::RunStatic s_instance(CoinsAddedPopUp::instance);

PF_REGISTER_COMPONENT(CoinsAddedPopUp) {
  t.Field("Page", &CoinsAddedPopUp::Page);
  t.Field("PopUp", &CoinsAddedPopUp::PopUp);
  t.Field("ClaimBtn", &CoinsAddedPopUp::ClaimBtn);
  t.Field("Claim2XBtn", &CoinsAddedPopUp::Claim2XBtn);
  t.Field("Desc", &CoinsAddedPopUp::Desc);
  t.Field("RewardDesc", &CoinsAddedPopUp::RewardDesc);
  t.Op("ClaimBtnClick", &CoinsAddedPopUp::ClaimBtnClick);
  t.Op("Claim2XBtnClick", &CoinsAddedPopUp::Claim2XBtnClick);
  t.Op("Close", &CoinsAddedPopUp::Close);
}

void CoinsAddedPopUp::Awake() {
  instance = this;
  // The lambda captures no object and reads the static pointer, so it also works for a pop-up
  // created later.
  AdManager::CoinsAddedOpener = [](int coins, AdManager::RewardDescType type) {
    // The coins were paid already: the pop-up only announces them, so it waits its turn.
    return PopUpArbiter::Request(
        PopUpArbiter::Kind::CoinsAdded,
        [coins, type] {
          // Tested when the turn comes, not when the request is made: the pop-up may have been
          // destroyed while waiting.
          if (!instance) return false;
          instance->Open(coins, type);
          return true;
        },
        [] { return instance && instance->IsOpen(); });
  };
  if (GameObject* p = Page.get()) p->SetActive(false);
}

void CoinsAddedPopUp::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool CoinsAddedPopUp::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

const char* CoinsAddedPopUp::DescFor(AdManager::RewardDescType rewardType) {
  using T = AdManager::RewardDescType;
  switch (rewardType) {
    case T::WatchVideo: return "Thank you for Watching!";
    case T::Sharing: return "Thank you for Sharing!";
    case T::Rating: return "Thank you for Rating!";
    case T::Gift: return "Claim your gift.";
    case T::WelcomeGift: return nullptr;
    default: return "";
  }
}

void CoinsAddedPopUp::Open(int Coins, AdManager::RewardDescType rewardType) {
  gotCoins = Coins;
  claimed_ = false;
  // A video asked for in an earlier opening holds the old number and fails the comparison in
  // Claim2XBtnClick.
  ++opening_;
  // A Close still pending from an earlier video claim would hide this new opening.
  CancelInvoke("Close");
  if (GameObject* p = Page.get()) p->SetActive(true);
  if (const char* d = DescFor(rewardType)) {
    if (Text* t = Desc.get()) t->text = d;
  }
  // The claim adds the extra reward: show what the claim pays.
  const int extra = AdManager::instance ? AdManager::instance->RewardToWatchAnotherVideo : 0;
  // With an extra of 50 and 100 coins this shows 150, the same sum Credit pays for a plain claim.
  if (Text* t = RewardDesc.get()) t->text = std::to_string(extra + Coins);
  SpringInFromAbove(PopUp.get(), {0, -20, 0}, 0.4f);
  SpringGrow(Claim2XBtn.get(), 0.5f, 0.4f, true);
  SpringGrow(ClaimBtn.get(), 0.5f, 2.5f, true);
}

void CoinsAddedPopUp::Credit(int amount) {
  claimed_ = true;
  const int extra = AdManager::instance ? AdManager::instance->RewardToWatchAnotherVideo : 0;
  CreditAndAnnounce(extra + amount);
}

void CoinsAddedPopUp::ClaimBtnClick() {
  if (claimed_ || !IsOpen()) return;
  Credit(gotCoins);
  Close();
}

void CoinsAddedPopUp::Claim2XBtnClick() {
  if (claimed_ || !IsOpen()) return;
  const int opening = opening_;
  AskRewardVideo<CoinsAddedPopUp>(this, [opening](CoinsAddedPopUp& p) {
    if (p.claimed_ || p.opening_ != opening) return;  // claimed plainly meanwhile, or another amount
    // Only the amount doubles, since Credit adds the extra once: 100 coins and an extra of 50 pay
    // 250, not 300.
    p.Credit(2 * p.gotCoins);
    // The page stays for half a second after the credit; claimed_ is already set, so clicks in
    // that time pay nothing.
    p.InvokeRealtime("Close", 0.5, [&p] { p.Close(); });
  });
}

void CoinsAddedPopUp::Close() {
  CancelInvoke("Close");
  // Closing also ends the offer, so a video granted afterwards finds it claimed and pays nothing.
  claimed_ = true;
  if (GameObject* p = Page.get()) p->SetActive(false);
}
