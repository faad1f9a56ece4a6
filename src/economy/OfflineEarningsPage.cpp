/*
 * Pays coins for the hours since the offline stamp. OfferIfDue checks the hours, and Open works
 * out the amount, shows it and stamps the clock at once. The plain and the doubled claim meet in
 * ClaimAmount, which credits the coins, stamps again and schedules Close. claimed_ allows one
 * payment per opening and starts out true, so nothing can be paid before the first Open.
 */
#include "economy/OfflineEarningsPage.h"

#include <cmath>
#include <string>

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "economy/DateController.h"
#include "ads/RewardPopUpMotion.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings_batch.h"

using namespace pf;

OfflineEarningsPage* OfflineEarningsPage::Instance = nullptr;
static pf::RunStatic s_instance(OfflineEarningsPage::Instance);

PF_REGISTER_COMPONENT(OfflineEarningsPage) {
  t.Field("Page", &OfflineEarningsPage::Page);
  t.Field("PopUp", &OfflineEarningsPage::PopUp);
  t.Field("ClaimDouble", &OfflineEarningsPage::ClaimDouble);
  t.Field("Claim", &OfflineEarningsPage::Claim);
  t.Field("CoinsTxt", &OfflineEarningsPage::CoinsTxt);
  t.Field("CoinsBlastEffect", &OfflineEarningsPage::CoinsBlastEffect);
  t.Op("ClaimBtnClick", &OfflineEarningsPage::ClaimBtnClick);
  t.Op("Claim_DoubleClick", &OfflineEarningsPage::Claim_DoubleClick);
  t.Op("Close", &OfflineEarningsPage::Close);
}

void OfflineEarningsPage::Awake() { Instance = this; }

void OfflineEarningsPage::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

int OfflineEarningsPage::EarningsFor(double hours, int perHour) {
  if (!(hours > 0) || perHour <= 0) return 0;  // also NaN
  // At 200 an hour, 3.7 hours round down to 3 and give 600, while 12 hours are capped at 5 and
  // give 1000. The cap comes before the cast, so a huge span cannot overflow the int.
  const double whole = std::min(std::floor(hours), static_cast<double>(kMaxHours));
  return perHour * static_cast<int>(whole);
}

bool OfflineEarningsPage::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

bool OfflineEarningsPage::OfferIfDue(double hoursAway) {
  // Written as a negated comparison so that a NaN span is refused as well.
  if (IsOpen() || !(hoursAway >= kMinHoursToOffer)) return false;
  Open(hoursAway);
  return true;
}

void OfflineEarningsPage::Open(double Hours) {
  if (GameObject* p = Page.get()) p->SetActive(true);
  if (GameObject* e = CoinsBlastEffect.get()) e->SetActive(false);
  // 200 an hour applies when there is no AdManager to supply the rate.
  offlineEarningcount = EarningsFor(Hours, AdManager::instance ? AdManager::instance->OfflineBonus_Hour : 200);
  if (Text* t = CoinsTxt.get()) t->text = std::to_string(offlineEarningcount);
  SpringInFromLeft(PopUp.get(), 0.4f);
  SpringGrow(ClaimDouble.get(), 0.5f, 0.4f);
  SpringGrow(Claim.get(), 0.5f, 0.6f);
  claimed_ = false;
  // A Close still pending from the previous claim would hide the page that has just opened.
  CancelInvoke("Close");
  // The hours count as used from the moment they are shown: a page left unclaimed does not offer
  // them again at the next check.
  DateController::StampNow(DateController::kOfflineEarningsKey);
}

void OfflineEarningsPage::ClaimBtnClick() { ClaimAmount(); }

void OfflineEarningsPage::Claim_DoubleClick() {
  if (claimed_) return;
  auto* ads = GoogleAdMobController_Single::instance;
  if (!ads) return;
  // The page can be destroyed while the ad runs, so the callback holds a Ref and tests it before
  // use.
  Ref<OfflineEarningsPage> self = this;
  ads->ShowRewardedAd([self](bool rewarded) {
    OfflineEarningsPage* p = self.get();
    if (!p || p->claimed_) return;
    // A callback without a reward still pays the plain amount: 600 on offer pays 600, or 1200 when
    // rewarded.
    if (rewarded) p->offlineEarningcount *= 2;
    p->ClaimAmount();
  });
}

void OfflineEarningsPage::ClaimAmount() {
  if (claimed_) return;
  claimed_ = true;
  if (AdManager* ad = AdManager::instance) ad->EnableParticlesCamera();
  if (GameObject* e = CoinsBlastEffect.get()) e->SetActive(true);
  // Added after any doubling, so the extra itself is not doubled.
  const int extra = AdManager::instance ? AdManager::instance->RewardToWatchAnotherVideo : 0;
  {
    // Stamped again with the coins: the pay and the time it covers go in one transaction.
    SettingsBatch batch;
    CreditAndAnnounce(extra + offlineEarningcount);
    DateController::StampNow(DateController::kOfflineEarningsKey);
  }
  Invoke("Close", 1.5, [this] { Close(); });
}

void OfflineEarningsPage::Close() {
  if (AdManager* ad = AdManager::instance) ad->DisableParticlesCamera();
  if (GameObject* p = Page.get()) p->SetActive(false);
}
