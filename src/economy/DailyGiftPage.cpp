/*
 * Offers a coin gift when the shared daily stamp is old enough and credits it once. A repeating
 * check shows or hides the opening control, Open fixes the amount and writes the stamp, and both
 * claim buttons lead to ClaimAmount, which pays and schedules Close. claimed_ is the guard that
 * the buttons and the video callback share.
 */
#include "economy/DailyGiftPage.h"

#include <string>

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "economy/DateController.h"
#include "ads/RewardPopUpMotion.h"
#include "platform/core/log.h"
#include "platform/core/run_state.h"
#include "platform/render/render.h"

using namespace pf;

DailyGiftPage* DailyGiftPage::Instance = nullptr;
static pf::RunStatic s_instance(DailyGiftPage::Instance);

PF_REGISTER_COMPONENT(DailyGiftPage) {
  t.Field("Page", &DailyGiftPage::Page);
  t.Field("PopUp", &DailyGiftPage::PopUp);
  t.Field("ClaimDouble", &DailyGiftPage::ClaimDouble);
  t.Field("Claim", &DailyGiftPage::Claim);
  t.Field("CloseBtn", &DailyGiftPage::CloseBtn);
  t.Field("RewardValueTxt", &DailyGiftPage::RewardValueTxt);
  t.Field("CoinEffect", &DailyGiftPage::CoinEffect);
  t.Field("OpenBtn", &DailyGiftPage::OpenBtn);
  t.Op("Open", &DailyGiftPage::Open);
  t.Op("ClaimBtnClick", &DailyGiftPage::ClaimBtnClick);
  t.Op("ClaimVideoBtnClick", &DailyGiftPage::ClaimVideoBtnClick);
  t.Op("Close", &DailyGiftPage::Close);
}

void DailyGiftPage::Awake() { Instance = this; }

void DailyGiftPage::Start() {
  // Without an opening control there is nothing to refresh, so no timer is started.
  if (OpenBtn.get()) InvokeRepeating("RefreshOpenBtn", 0, 1, [this] { RefreshOpenBtn(); });
}

void DailyGiftPage::RefreshOpenBtn() {
  if (GameObject* b = OpenBtn.get()) b->SetActive(!IsOpen() && IsDue());
}

void DailyGiftPage::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool DailyGiftPage::IsDue() {
  return DateController::IsDailyRewardDue(DateController::SpanSince(DateController::kDailyGiftKey));
}

bool DailyGiftPage::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

void DailyGiftPage::Open() {
  if (IsOpen()) return;
  // Checked again here because the control is refreshed only once a second and Open can also be
  // called as an operation.
  if (!IsDue()) {
    LogInfo("daily gift: not due yet");
    return;
  }
  if (GameObject* p = Page.get()) p->SetActive(true);
  if (GameObject* e = CoinEffect.get()) e->SetActive(false);
  SpringInFromLeft(PopUp.get(), 0.4f);
  SpringGrow(ClaimDouble.get(), 0.5f, 0.6f);
  SpringGrow(Claim.get(), 0.5f, 0.8f);
  SpringGrow(CloseBtn.get(), 0.5f, 2.5f);
  // 1000 is the fallback when no AdManager exists.
  CoinsCount = AdManager::instance ? AdManager::instance->DailyBonus : 1000;
  if (Text* t = RewardValueTxt.get()) t->text = std::to_string(CoinsCount);
  claimed_ = false;
  // A Close still pending from an earlier claim would hide the page just opened.
  CancelInvoke("Close");
  // The stamp is written on opening, not on claiming, so it must come after the IsDue check above.
  // From here the gift counts as used, even if the page is closed unclaimed.
  DateController::StampNow(DateController::kDailyGiftKey);
  RefreshOpenBtn();
}

void DailyGiftPage::ClaimBtnClick() { ClaimAmount(); }

void DailyGiftPage::ClaimVideoBtnClick() {
  if (claimed_) return;
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  Ref<DailyGiftPage> self = this;
  ads->ShowRewardedAd([self](bool rewarded) {
    DailyGiftPage* p = self.get();
    if (!p || p->claimed_) return;  // the plain claim came first, or the page is gone
    // A video without a reward still goes on to claim the single amount. Doubling comes before the
    // extra is added: 1000 with an extra of 50 pays 2050, not 2100.
    if (rewarded) p->CoinsCount *= 2;
    p->ClaimAmount();
  });
}

void DailyGiftPage::ClaimAmount() {
  if (claimed_) return;
  // Set before paying, so a second click during the 1.5 s until Close, or a late video result,
  // credits nothing.
  claimed_ = true;
  const int extra = AdManager::instance ? AdManager::instance->RewardToWatchAnotherVideo : 0;
  CreditAndAnnounce(extra + CoinsCount);
  if (GameObject* e = CoinEffect.get()) e->SetActive(true);
  Invoke("Close", 1.5, [this] { Close(); });
}

void DailyGiftPage::Close() {
  if (GameObject* p = Page.get()) p->SetActive(false);
}
