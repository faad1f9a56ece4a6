#include "economy/WatchToUnlockPopUp.h"

#include "services/PopUpArbiter.h"
#include "ads/AdManager.h"
#include "economy/OwnedFish.h"
#include "ads/RewardPopUpMotion.h"
#include "economy/RewardVideo.h"
#include "platform/render/object_tweens.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "platform/store/settings_batch.h"

using namespace pf;

WatchToUnlockPopUp* WatchToUnlockPopUp::instance = nullptr;
static pf::RunStatic s_instance(WatchToUnlockPopUp::instance);
const std::string WatchToUnlockPopUp::kPositionKey = "CurrentUpgradeIndex";
const std::string WatchToUnlockPopUp::kItemKeyPrefix = "Sportbike_";
const std::string WatchToUnlockPopUp::kSucceededKey = "UpgradeSingleItemWatch";

PF_REGISTER_COMPONENT(WatchToUnlockPopUp) {
  t.Field("Page", &WatchToUnlockPopUp::Page);
  t.Field("PopUp", &WatchToUnlockPopUp::PopUp);
  t.Field("WatchTounlockPop", &WatchToUnlockPopUp::WatchTounlockPop);
  t.Field("CongratulationsPop", &WatchToUnlockPopUp::CongratulationsPop);
  t.Field("NoThanksBtn", &WatchToUnlockPopUp::NoThanksBtn);
  t.Field("AllUpgrades", &WatchToUnlockPopUp::AllUpgrades);
  t.Field("UnlockUpgradeIndexs", &WatchToUnlockPopUp::UnlockUpgradeIndexs);
  t.Op("Open", &WatchToUnlockPopUp::Open);
  t.Op("WatchToUnlockBtnClick", &WatchToUnlockPopUp::WatchToUnlockBtnClick);
  t.Op("ContinueBtnClick", &WatchToUnlockPopUp::ContinueBtnClick);
  t.Op("Close", &WatchToUnlockPopUp::Close);
}

namespace {
void SetCamera(bool on) {
  if (AdManager* ad = AdManager::instance)
    if (GameObject* cam = ad->Upgrades_N_Camera.get()) cam->SetActive(on);
}
}  // namespace

void WatchToUnlockPopUp::Awake() {
  instance = this;
  IsShowUnlockedPop = false;
  AdManager::WatchToUnlockOpener = [] {
    return PopUpArbiter::Request(
        PopUpArbiter::Kind::WatchToUnlock,
        [] {
          if (!instance) return false;
          instance->Open();
          return instance->IsOpen();
        },
        [] { return instance && instance->IsOpen(); });
  };
  if (GameObject* p = Page.get()) p->SetActive(false);
}

void WatchToUnlockPopUp::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool WatchToUnlockPopUp::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

bool WatchToUnlockPopUp::IsUnlocked(int item) {
  return Settings().GetInt(kItemKeyPrefix + std::to_string(item), 0) != 0 || OwnedFish::IsOwned(item);
}

// An empty list counts as all unlocked, so Open then has nothing to offer.
bool WatchToUnlockPopUp::IsAllUpgradesUnLocked() const {
  for (int item : UnlockUpgradeIndexs)
    if (!IsUnlocked(item)) return false;
  return true;
}

// Returns a position in UnlockUpgradeIndexs, not a fish number, and stores each step it takes.
// With three entries, a stored 1 and entry 2 already unlocked, it tries 2, wraps to 0 and returns
// 0 if that one is locked.
int WatchToUnlockPopUp::GetLockedUpgradeIndex() {
  const int n = static_cast<int>(UnlockUpgradeIndexs.size());
  if (n == 0) return 0;
  // At most one lap: Open asks only while something is locked, and a damaged store cannot loop.
  int position = Settings().GetInt(kPositionKey, -1);
  for (int step = 0; step < n; ++step) {
    position = position + 1;
    // Also catches a negative stored value: -5 becomes -4 and then 0.
    if (position >= n || position < 0) position = 0;
    Settings().SetInt(kPositionKey, position);
    if (!IsUnlocked(UnlockUpgradeIndexs[static_cast<size_t>(position)])) return position;
  }
  return position;
}

void WatchToUnlockPopUp::ShowUpgrade() {
  SetCamera(true);
  if (SelectedUpgradeIndex >= 0 && SelectedUpgradeIndex < static_cast<int>(AllUpgrades.size()))
    if (GameObject* g = AllUpgrades[static_cast<size_t>(SelectedUpgradeIndex)].get()) g->SetActive(true);
}

// The label is the button's first child. Its running tween is stopped first, as an older fade
// would otherwise overwrite the new alpha.
void WatchToUnlockPopUp::SetNoThanksAlpha(float alpha, float duration) {
  GameObject* b = NoThanksBtn.get();
  if (!b || b->transform().children().empty()) return;
  GameObject* label = b->transform().children().front();
  Text* t = label ? label->GetComponent<Text>() : nullptr;
  if (!t) return;
  StopTweens(label);
  if (duration <= 0) {
    Color c = t->color;
    c.a = alpha;
    t->color = c;
  } else {
    PlayTween(AlphaTo(t, alpha, duration).SetIgnoreTimeScale());
  }
}

void WatchToUnlockPopUp::Open() {
  // The flag has to bypass this check: once the last fish is unlocked nothing is locked any more,
  // yet its congratulations must still appear.
  if (IsAllUpgradesUnLocked() && !IsShowUnlockedPop) return;  // nothing left to offer
  if (GameObject* p = Page.get()) p->SetActive(true);
  if (GameObject* g = WatchTounlockPop.get()) g->SetActive(false);
  if (GameObject* g = CongratulationsPop.get()) g->SetActive(false);
  // ShowUpgrade only switches one picture on, so the previous one has to be hidden here.
  for (auto& u : AllUpgrades)
    if (GameObject* g = u.get()) g->SetActive(false);
  if (IsShowUnlockedPop) {
    Settings().SetInt(kSucceededKey, 1);
    if (GameObject* g = CongratulationsPop.get()) g->SetActive(true);
    ShowUpgrade();
  } else {
    if (GameObject* g = WatchTounlockPop.get()) g->SetActive(true);
    SelectedUpgradeIndex = GetLockedUpgradeIndex();
    ShowUpgrade();
    SpringGrow(NoThanksBtn.get(), 0.5f, 0.5f, true);
  }
  SpringInFromAbove(PopUp.get(), {0, 0, 0}, 0.4f);
  SetNoThanksAlpha(0, 0);
  // Open runs twice when a video succeeds, so a pending fade is dropped before a new one is set.
  // The label stays invisible for 2 seconds and then fades in over 2 more.
  CancelInvoke("FadeIn");
  InvokeRealtime("FadeIn", 2, [this] { FadeIn(); });
}

void WatchToUnlockPopUp::FadeIn() { SetNoThanksAlpha(1, 2); }

void WatchToUnlockPopUp::WatchToUnlockBtnClick() {
  if (!IsOpen() || IsShowUnlockedPop) return;
  const int position = SelectedUpgradeIndex;
  AskRewardVideo<WatchToUnlockPopUp>(this, [position](WatchToUnlockPopUp& w) {
    if (w.IsShowUnlockedPop || position < 0 || position >= static_cast<int>(w.UnlockUpgradeIndexs.size())) return;
    const int item = w.UnlockUpgradeIndexs[static_cast<size_t>(position)];
    {
      SettingsBatch batch;
      Settings().SetInt(kItemKeyPrefix + std::to_string(item), 1);
      OwnedFish::Give(item);  // the unlocked fish joins the collection
    }
    w.SelectedUpgradeIndex = position;
    w.IsShowUnlockedPop = true;
    w.Open();
  });
}

void WatchToUnlockPopUp::ContinueBtnClick() { Close(); }

void WatchToUnlockPopUp::Close() {
  CancelInvoke("FadeIn");
  SetCamera(false);
  if (GameObject* p = Page.get()) p->SetActive(false);
}
