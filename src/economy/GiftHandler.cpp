/*
 * Shows one gift per opening and moves a stored index on once the gift is granted. Open reads the
 * index, looks for a fish to give, and sets up the matching button, picture and amount. The free
 * button grants directly and the watch button after a reward video; both end in RewardSuccessCall,
 * which pays, stores the next index and schedules the way out. Until Open clears granted_, nothing
 * can be granted, and opening_ ties a video's reward to the opening that asked for it.
 */
#include "economy/GiftHandler.h"

#include "economy/OwnedFish.h"
#include "economy/RewardVideo.h"
#include "services/StoreManager.h"
#include "platform/time/clock.h"
#include "platform/render/render.h"
#include "platform/render/render_animator.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "platform/store/settings_batch.h"
#include "shell/MenuPageHandler.h"
#include "shell/UIBase.h"

using namespace pf;

namespace {
// The menu's own coin display, when the page sits in the menu.
void RefreshMenuCoins() {
  if (MenuPageHandler* m = MenuPageHandler::Instance) m->SetCoinsValue();
}
}  // namespace

GiftHandler* GiftHandler::Instance = nullptr;
static pf::RunStatic s_instance(GiftHandler::Instance);

PF_REGISTER_COMPONENT(GiftHandler) {
  t.Field("MainObj", &GiftHandler::MainObj);
  t.Field("fishes", &GiftHandler::fishes);
  t.Field("FishRewardIndexs", &GiftHandler::FishRewardIndexs);
  t.Field("ClaimFreeBtn", &GiftHandler::ClaimFreeBtn);
  t.Field("ClaimWatchBtn", &GiftHandler::ClaimWatchBtn);
  t.Field("CoinRewards", &GiftHandler::CoinRewards);
  t.Field("CoinRewardTxt", &GiftHandler::CoinRewardTxt);
  t.Field("TitleTxt", &GiftHandler::TitleTxt);
  t.Field("Particles", &GiftHandler::Particles);
  t.Op("Open", &GiftHandler::Open);
  t.Op("ClaimBtnClick", &GiftHandler::ClaimBtnClick);
  t.Op("ClaimWatchBtnClick", &GiftHandler::ClaimWatchBtnClick);
  t.Op("BackBtnClick", &GiftHandler::BackBtnClick);
  t.Op("Close", &GiftHandler::Close);
}

namespace {
void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->SetActive(on);
}
// An index outside the list is ignored, so a scene with fewer pictures or effects than gifts still
// works.
void ShowAt(const std::vector<Ref<GameObject>>& list, int i, bool on) {
  if (i >= 0 && i < static_cast<int>(list.size())) Show(list[static_cast<size_t>(i)], on);
}
void HideAll(const std::vector<Ref<GameObject>>& list) {
  for (auto& o : list) Show(o, false);
}
void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.get()) x->text = s;
}
}  // namespace

void GiftHandler::Awake() {
  Instance = this;
  Show(MainObj, false);
}

void GiftHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool GiftHandler::IsOpen() const {
  GameObject* m = MainObj.get();
  return m && m->activeInHierarchy();
}

void GiftHandler::Open() {
  ++opening_;
  granted_ = false;
  // The last grant may have left a delayed BackBtnClick behind, which would close the page that is
  // opening now.
  CancelInvoke("BackBtnClick");
  Show(MainObj, true);
  SetText(CoinRewardTxt, "");
  Show(ClaimFreeBtn, false);
  Show(ClaimWatchBtn, false);
  HideAll(Particles);
  HideAll(fishes);

  // Takes the first listed fish not yet owned, so the order of FishRewardIndexs is the order of
  // giving. It stays -1 when the list is empty or every fish in it is owned.
  FishRewardIndex = -1;
  for (int f : FishRewardIndexs) {
    if (!OwnedFish::IsOwned(f)) {
      FishRewardIndex = f;
      break;
    }
  }
  RewardIndex = Settings().GetInt(GiftRewardIndexStatusPref, 0);
  if (RewardIndex < 0 || RewardIndex >= kGiftTypes) {
    // A damaged store would leave the page with nothing to claim for ever.
    LogError("gift page: stored kind " + std::to_string(RewardIndex) + " read as a fish gift");
    RewardIndex = static_cast<int>(GiftType::Fish);
  }
  // Only the member changes here, not the store. RewardSuccessCall then advances from Coins: a
  // stored 1 offered as 2 stores 1 again, so the next opening looks for an unowned fish once more.
  if (RewardIndex == static_cast<int>(GiftType::Fish) && FishRewardIndex == -1)
    RewardIndex = static_cast<int>(GiftType::Coins);
  HideAll(CoinRewards);

  switch (static_cast<GiftType>(RewardIndex)) {
    case GiftType::FreeCoins:
      Show(ClaimFreeBtn, true);
      coinRewardIndex = 0;
      ShowAt(CoinRewards, 0, true);
      CoinRewardValue = 500;
      break;
    case GiftType::Fish:
      Show(ClaimWatchBtn, true);
      SetText(TitleTxt, "GET A SPECIAL FISH");
      ShowAt(fishes, FishRewardIndex, true);
      if (FishRewardIndex >= 0 && FishRewardIndex < static_cast<int>(fishes.size()))
        if (GameObject* f = fishes[static_cast<size_t>(FishRewardIndex)].get())
          if (Animator* a = f->GetComponentInChildren<Animator>(true)) a->SetBool("Happy", true);
      break;
    case GiftType::Coins:
      Show(ClaimWatchBtn, true);
      // With no coin pictures the index stays 0, which ShowAt ignores; the amount below is drawn
      // all the same.
      coinRewardIndex = CoinRewards.empty() ? 0 : GameRandom().Range(0, static_cast<int>(CoinRewards.size()));
      ShowAt(CoinRewards, coinRewardIndex, true);
      // The upper bound is exclusive, as the index draw above also relies on: 0 to 10 steps of 100
      // give 1000 to 2000 coins.
      CoinRewardValue = 1000 + 100 * GameRandom().Range(0, 11);
      break;
  }
  if (RewardIndex != static_cast<int>(GiftType::Fish)) {
    SetText(CoinRewardTxt, std::to_string(CoinRewardValue) + " Coins");
    SetText(TitleTxt, "GET FREE COINS");
  }
}

void GiftHandler::ClaimBtnClick() {
  // The test for an earlier grant is in RewardSuccessCall, so a double tap gets past this line but
  // pays once.
  if (!IsOpen() || RewardIndex != static_cast<int>(GiftType::FreeCoins)) return;  // the free claim only
  RewardSuccessCall();
}

void GiftHandler::ClaimWatchBtnClick() {
  if (!IsOpen() || granted_) return;
  // The number is captured by value: a reward that arrives after the page was closed, or closed
  // and opened again, no longer matches an open page and is dropped.
  const int opening = opening_;
  AskRewardVideo<GiftHandler>(this, [opening](GiftHandler& g) {
    if (g.opening_ == opening && g.IsOpen()) g.RewardSuccessCall();
  });
}

void GiftHandler::RewardSuccessCall() {
  if (granted_) return;
  // Set before the payment, so any further call during this opening returns at the check above.
  granted_ = true;
  Show(ClaimFreeBtn, false);
  Show(ClaimWatchBtn, false);
  // The gift and the next gift's index in one transaction: a kill pays once or not at all.
  SettingsBatch batch;
  if (RewardIndex == static_cast<int>(GiftType::Fish)) {
    // The fish gift uses the effect in slot 1, while coins use the slot of the picture that Open
    // chose.
    ShowAt(Particles, 1, true);
    OwnedFish::Give(FishRewardIndex);
  } else {
    ShowAt(Particles, coinRewardIndex, true);
    StoreManager::AddCoins(CoinRewardValue, true);
  }
  // 0 leads to 1, 1 to 2, and 2 back to 1. The wrap skips 0, which is why the free coins do not
  // come round again.
  const int next = RewardIndex + 1 < kGiftTypes ? RewardIndex + 1 : 1;
  Settings().SetInt(GiftRewardIndexStatusPref, next);
  InvokeRealtime("BackBtnClick", 1, [this] { BackBtnClick(); });
}

void GiftHandler::BackBtnClick() {
  RefreshMenuCoins();
  // The player may leave before the delayed call from RewardSuccessCall is due; cancelling it
  // keeps the exit from starting a second time.
  CancelInvoke("BackBtnClick");
  GameObject* m = MainObj.get();
  if (!m || !m->activeSelf()) return;
  if (UIBase* ui = m->GetComponent<UIBase>()) ui->TweenOutAllElements();
  else Close();
}

void GiftHandler::Close() {
  RefreshMenuCoins();
  Show(MainObj, false);
}
