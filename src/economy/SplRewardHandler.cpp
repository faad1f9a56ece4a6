/*
 * Offers special rewards one after another, each for a reward video. Open reads the stored status
 * and shows the button of that offer; ClaimBtnClick asks for the video and starts polling with
 * WatchVideoEnd. Then either the reward callback pays through RewardSuccessCall, which stores the
 * next status and schedules Open again, or the poll finds the video gone and Restore brings the
 * offer back. waiting_ is set between the request and that outcome, and opening_ keeps a reward
 * from counting in a later opening.
 */
#include "economy/SplRewardHandler.h"

#include "economy/OwnedFish.h"
#include "economy/RewardVideo.h"
#include "services/StoreManager.h"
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

SplRewardHandler* SplRewardHandler::Instance = nullptr;
static pf::RunStatic s_instance(SplRewardHandler::Instance);

PF_REGISTER_COMPONENT(SplRewardHandler) {
  t.Field("MainObj", &SplRewardHandler::MainObj);
  t.Field("fishes", &SplRewardHandler::fishes);
  t.Field("SplFreeOfferBtns", &SplRewardHandler::SplFreeOfferBtns);
  t.Field("SplRewardBtn", &SplRewardHandler::SplRewardBtn);
  t.Field("SpecialFishIndex", &SplRewardHandler::SpecialFishIndex);
  t.Field("Particles", &SplRewardHandler::Particles);
  t.Field("BackBtn", &SplRewardHandler::BackBtn);
  t.Op("Open", &SplRewardHandler::Open);
  t.Op("ClaimBtnClick", &SplRewardHandler::ClaimBtnClick);
  t.Op("BackBtnClick", &SplRewardHandler::BackBtnClick);
  t.Op("Close", &SplRewardHandler::Close);
}

namespace {
// Indexed by offer, so it needs an entry for each index that RewardSuccessCall accepts, 0 to 3.
// Slot 2 holds 0 because that offer gives the fish, and its entry is not read.
constexpr int kOfferCoins[] = {1000, 1500, 0, 3000};

void ShowButton(const Ref<Button>& b, bool on) {
  if (Button* x = b.get()) x->gameObject()->SetActive(on);
}
void Enable(const Ref<Button>& b, bool on) {
  if (Button* x = b.get()) x->SetInteractable(on);
}
}  // namespace

void SplRewardHandler::Awake() {
  Instance = this;
  if (GameObject* m = MainObj.get()) m->SetActive(false);
}

void SplRewardHandler::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

bool SplRewardHandler::IsOpen() const {
  GameObject* m = MainObj.get();
  return m && m->activeInHierarchy();
}

void SplRewardHandler::Open() {
  ++opening_;
  waiting_ = false;
  // RewardSuccessCall schedules this method. If the page is opened by hand first, the pending call
  // would reset it a second time.
  CancelInvoke("Open");
  CancelInvoke("WatchVideoEnd");
  if (GameObject* m = MainObj.get()) m->SetActive(true);
  Enable(BackBtn, true);
  for (auto& p : Particles)
    if (GameObject* g = p.get()) g->SetActive(false);
  for (auto& f : fishes)
    if (GameObject* g = f.get())
      if (Animator* a = g->GetComponentInChildren<Animator>(true)) a->SetBool("Happy", true);

  SplRewardIndexStatus = Settings().GetInt(SplRewardIndexStatusPref, 0);
  if (SplRewardIndexStatus < 0) SplRewardIndexStatus = 0;
  // A fish that is already owned is not offered: status 2 becomes 3 and is stored, so the 3000
  // coins come next.
  if (SplRewardIndexStatus == 2 && OwnedFish::IsOwned(SpecialFishIndex)) {
    SplRewardIndexStatus = 3;
    Settings().SetInt(SplRewardIndexStatusPref, SplRewardIndexStatus);
  }
  for (auto& b : SplFreeOfferBtns) ShowButton(b, false);
  // The status doubles as the button's index. Once it reaches the number of buttons, for instance
  // 4 with four of them, no offer is shown and SplRewardBtn is disabled.
  if (SplRewardIndexStatus < static_cast<int>(SplFreeOfferBtns.size()))
    ShowButton(SplFreeOfferBtns[static_cast<size_t>(SplRewardIndexStatus)], true);
  else
    Enable(SplRewardBtn, false);
}

void SplRewardHandler::ClaimBtnClick(int Index) {
  // Only the offer on show can be claimed, once.
  if (!IsOpen() || waiting_ || Index != SplRewardIndexStatus) return;
  if (Index < 0 || Index >= static_cast<int>(SplFreeOfferBtns.size())) return;
  // Kept in a member because both the reward callback and Restore need to know which offer was
  // asked for.
  RewardItemIndex = Index;
  const int opening = opening_;
  // The callback pays only while waiting_ is still set in the same opening, so a reward arriving
  // after Restore, Close or a new Open does nothing.
  const bool asked = AskRewardVideo<SplRewardHandler>(this, [opening](SplRewardHandler& s) {
    if (s.opening_ != opening || !s.waiting_) return;
    s.waiting_ = false;
    s.CancelInvoke("WatchVideoEnd");
    s.RewardSuccessCall(s.RewardItemIndex);
  });
  if (!asked) return;  // no video: the offer stays as it was
  // The page is changed only once a video has been asked for. Restore undoes these two steps, so a
  // control disabled here must be enabled again there.
  ShowButton(SplFreeOfferBtns[static_cast<size_t>(Index)], false);
  Enable(BackBtn, false);
  waiting_ = true;
  InvokeRealtime("WatchVideoEnd", 0.25, [this] { WatchVideoEnd(); });
}

void SplRewardHandler::WatchVideoEnd() {
  if (!waiting_) return;
  // Each poll schedules the next one while the video is on screen, so the wait lasts as long as
  // the video does.
  if (RewardVideoOnScreen()) {
    InvokeRealtime("WatchVideoEnd", 0.25, [this] { WatchVideoEnd(); });
    return;
  }
  // Closed or failed without a reward: the offer and the close control come back.
  Restore();
}

// Puts back what ClaimBtnClick changed. The stored status was not touched, so the same offer can
// be claimed again.
void SplRewardHandler::Restore() {
  waiting_ = false;
  CancelInvoke("WatchVideoEnd");
  Enable(BackBtn, true);
  if (RewardItemIndex >= 0 && RewardItemIndex < static_cast<int>(SplFreeOfferBtns.size()))
    ShowButton(SplFreeOfferBtns[static_cast<size_t>(RewardItemIndex)], true);
}

void SplRewardHandler::RewardSuccessCall(int Index) {
  RewardItemIndex = Index;
  if (Index >= 0 && Index < static_cast<int>(Particles.size()))
    if (GameObject* g = Particles[static_cast<size_t>(Index)].get()) g->SetActive(true);
  // The range check also keeps the kOfferCoins lookup within its four entries.
  if (Index >= 0 && Index <= 3) {
    // The offer's reward and its status in one transaction.
    SettingsBatch batch;
    if (Index == 2) OwnedFish::Give(SpecialFishIndex);
    else StoreManager::AddCoins(kOfferCoins[Index], false);
    // ClaimBtnClick lets through only the index equal to the status, so this moves on by one
    // offer: claiming 1 pays 1500 and stores 2, which the delayed Open then reads.
    Settings().SetInt(SplRewardIndexStatusPref, SplRewardIndexStatus + 1);
  }
  InvokeRealtime("Open", 2, [this] { Open(); });
}

void SplRewardHandler::BackBtnClick() {
  RefreshMenuCoins();
  // During the wait for a video a call only refreshes the coin display; the page stays up until
  // the outcome is known.
  if (waiting_) return;
  GameObject* m = MainObj.get();
  if (!m || !m->activeSelf()) return;
  // Leaving within the two seconds after a reward would otherwise let the delayed Open bring the
  // page back.
  CancelInvoke("Open");
  if (UIBase* ui = m->GetComponent<UIBase>()) ui->TweenOutAllElements();
  else Close();
}

void SplRewardHandler::Close() {
  RefreshMenuCoins();
  CancelInvoke("Open");
  // With the flag cleared, a reward callback or poll that still arrives returns at its first
  // check.
  waiting_ = false;
  CancelInvoke("WatchVideoEnd");
  if (GameObject* m = MainObj.get()) m->SetActive(false);
}
