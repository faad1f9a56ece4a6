/*
 * Runs a page of daily rewards where one day at a time can be claimed, singly or doubled. Open
 * reads the stored day, paints each day as past, current or coming, and arms the claim. Claim pays
 * DayForReward, stores the following day with the time stamp, and leaves by itself after two
 * seconds through BackBtnClick. Open has to run before each claim, since it sets the day and
 * clears claimed_.
 */
#include "economy/DailyRewardHandler.h"

#include <string>

#include "economy/DateController.h"
#include "services/StoreManager.h"
#include "platform/core/log.h"
#include "platform/core/run_state.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "platform/store/settings_batch.h"
#include "shell/UIBase.h"

using namespace pf;

DailyRewardHandler* DailyRewardHandler::Instance = nullptr;
static pf::RunStatic s_instance(DailyRewardHandler::Instance);

PF_REGISTER_COMPONENT(DailyRewardHandler) {
  t.Field("MainObj", &DailyRewardHandler::MainObj);
  t.Field("DailyRewards", &DailyRewardHandler::DailyRewards);
  t.Field("TickMarks", &DailyRewardHandler::TickMarks);
  t.Field("DaysCanvasGroup", &DailyRewardHandler::DaysCanvasGroup);
  t.Field("SelectedRoundObj", &DailyRewardHandler::SelectedRoundObj);
  t.Field("Particles", &DailyRewardHandler::Particles);
  t.Field("ClaimBtn", &DailyRewardHandler::ClaimBtn);
  t.Field("DoubleRewardBtn", &DailyRewardHandler::DoubleRewardBtn);
  t.Op("Open", &DailyRewardHandler::Open);
  t.Op("ClaimBtnClick", &DailyRewardHandler::ClaimBtnClick);
  t.Op("ClaimDoubleBtnClick", &DailyRewardHandler::ClaimDoubleBtnClick);
  t.Op("BackBtnClick", &DailyRewardHandler::BackBtnClick);
  t.Op("Close", &DailyRewardHandler::Close);
}
static StaticRegistration s1("DailyRewardHandler.DayForReward", [] {
  // -1 stands for no live handler, since 0 is a real day.
  return Var(DailyRewardHandler::Instance ? DailyRewardHandler::Instance->DayForReward : -1);
});
static StaticRegistration s2("DailyRewardHandler.open", [] {
  GameObject* m = DailyRewardHandler::Instance ? DailyRewardHandler::Instance->MainObj.get() : nullptr;
  return Var(m != nullptr && m->activeInHierarchy());
});

namespace {
// Gives null for an index out of range as well as for an empty reference, so a scene with fewer
// pictures than days just skips the absent ones.
template <class T>
T* At(const std::vector<Ref<T>>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<size_t>(i)].get() : nullptr;
}
void SetShown(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void DailyRewardHandler::Awake() { Instance = this; }

void DailyRewardHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

int DailyRewardHandler::DayFromStored(int stored) {
  if (stored >= 0 && stored < kDays) return stored;
  // kDays itself is the normal value after the last day's claim and restarts the week silently.
  // Other values outside the range, such as -1 or kDays + 1, are logged first.
  if (stored != kDays) LogError("\"RewardDay\" holds " + std::to_string(stored) + "; the week starts again at day 0");
  return 0;
}

int DailyRewardHandler::RewardOfDay(int day) const {
  // A day with no entry in the scene's list is worth 0 coins.
  if (day < 0 || day >= static_cast<int>(DailyRewards.size())) return 0;
  return DailyRewards[static_cast<size_t>(day)];
}

void DailyRewardHandler::Open() {
  SetShown(MainObj.get(), true);
  DayForReward = DayFromStored(Settings().GetInt(kRewardDayKey, 0));
  // With DayForReward at 2, days 0 and 1 are ticked, day 2 is marked as selected at full opacity,
  // and day 3 onwards is drawn at half opacity without a tick.
  for (int i = 0; i < kDays; ++i) {
    SetShown(At(TickMarks, i), i < DayForReward);
    if (CanvasGroup* g = At(DaysCanvasGroup, i)) g->alpha = i > DayForReward ? 0.5f : 1.0f;
    SetShown(At(SelectedRoundObj, i), i == DayForReward);
    SetShown(At(Particles, i), false);
  }
  // A page reused later in the run must be claimable again.
  claimed_ = false;
  if (Button* b = ClaimBtn.get()) b->SetInteractable(true);
  if (Button* b = DoubleRewardBtn.get()) b->SetInteractable(true);
  // The automatic leave from an earlier claim may still be pending and would close the page just
  // opened.
  CancelInvoke("BackBtnClick");
}

void DailyRewardHandler::ClaimBtnClick() { Claim(1); }
void DailyRewardHandler::ClaimDoubleBtnClick() { Claim(2); }

void DailyRewardHandler::Claim(int multiplier) {
  if (claimed_) return;
  // Set before anything is paid, so the second of two quick taps, on either button, returns above.
  claimed_ = true;
  SetShown(At(TickMarks, DayForReward), true);
  SetShown(At(Particles, DayForReward), true);
  {
    // The coins, the day claimed and the claim's time in one transaction.
    SettingsBatch batch;
    // The multiplier applies to the whole reward: a day worth 200 pays 400 when doubled.
    StoreManager::AddCoins(RewardOfDay(DayForReward) * multiplier, true);
    // The stored number is the day to claim next. After the last day it becomes kDays, which
    // DayFromStored turns back into 0.
    Settings().SetInt(kRewardDayKey, DayForReward + 1);
    // DailyGiftPage tests this same stamp, so a claim here also makes its gift wait.
    DateController::StampNow(DateController::kDailyGiftKey);
  }
  if (Button* b = ClaimBtn.get()) b->SetInteractable(false);
  if (Button* b = DoubleRewardBtn.get()) b->SetInteractable(false);
  // The delay leaves the tick and the particles in view for two seconds.
  Invoke("BackBtnClick", 2.0, [this] { BackBtnClick(); });
}

void DailyRewardHandler::BackBtnClick() {
  GameObject* page = MainObj.get();
  UIBase* ui = page ? page->GetComponent<UIBase>() : nullptr;
  // The elements are tweened out only when the page has a UIBase and is visible; otherwise the
  // page is switched off at once.
  if (ui && page->activeInHierarchy()) ui->TweenOutAllElements();
  else Close();
}

void DailyRewardHandler::Close() { SetShown(MainObj.get(), false); }
