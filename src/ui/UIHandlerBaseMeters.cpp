// The progress meters of the level pages (boss dots, fish bar, keys) and opening and closing
// the fish selection from the level scene.
#include <cmath>

#include "ads/AdManager.h"
#include "economy/UpgradeHandler.h"
#include "game/GameEnums.h"
#include "puzzle/LevelFlow.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "puzzle/Fish.h"
#include "ui/LevelSelectionHandler.h"
#include "ui/UIHandlerBase.h"
#include "services/PopUpArbiter.h"

using namespace pf;

// Animates the level-end meters from the counters in LevelState and the saved settings, and moves
// the player between the new-fish pop-up, the fish page and play. The sequences spread their work
// over waits and frames, so they fetch objects from their refs again after a pause. A full fish
// meter advances the saved fish index and asks PopUpArbiter for the pop-up on page 6, which can
// lead on to page 3. showFishUnlockOnLc links these steps: while it is set, closing the fish page
// goes back to the level-end screen instead of to play.
bool UIHandlerBase::showFishUnlockOnLc = false;

static RunStatic s1("UIHandlerBase.showFishUnlockOnLc", UIHandlerBase::showFishUnlockOnLc);

namespace {
// Switches the images of the two children and leaves the dot object itself active; a null dot or a
// missing child is skipped.
void SetDot(GameObject* dot, bool on) {
  if (!dot) return;
  for (const char* part : {"Green", "Tick"})
    if (GameObject* c = dot->transform().Find(part))
      if (Image* img = c->GetComponent<Image>()) img->SetEnabled(on);
}

void Show(const Ref<GameObject>& o, bool on) {
  if (GameObject* g = o.get()) g->SetActive(on);
}

void ShowImage(const Ref<Image>& i, bool on) {
  if (Image* img = i.get()) img->gameObject()->SetActive(on);
}
}  // namespace

Sequence UIHandlerBase::ShowBossLevelProgress() {
  // Copied once, because bossLevel may change to 7 further down while the later tests still need
  // the cycle this run began with.
  const int cycle = LevelState::bossLevel;
  // Progress within the current cycle: 6 completes with a cycle of 4 gives 2 dots. The zero test
  // also keeps the modulo from dividing by zero.
  const int dots = cycle > 0 ? LevelState::completesForChest % cycle : 0;
  ShowImage(bossEffectImg, false);
  co_await Wait(1.0);
  std::vector<Ref<GameObject>>* set = nullptr;
  if (cycle == 4) {
    Show(bossSet1, true);
    Show(bossSet2, false);
    set = &bossProgressDots;
  } else if (cycle == 7) {
    Show(bossSet1, false);
    Show(bossSet2, true);
    set = &bossProgressDots2;
  }
  if (set) {
    for (auto& d : *set) SetDot(d.get(), false);
    for (int i = 0; i < dots && i < static_cast<int>(set->size()); ++i) SetDot((*set)[static_cast<size_t>(i)].get(), true);
  }
  co_await Wait(1.0);
  // Three dots of a cycle of 4 give 0.75; at 0.2 a second an empty bar needs about 3.75 seconds to
  // get there.
  const float target = cycle > 0 ? static_cast<float>(dots) / static_cast<float>(cycle) : 0;
  while (Image* bar = bossProgressBar.get()) {
    if (bar->fillAmount >= target) break;
    bar->fillAmount += 0.2f * Time().deltaTime;
    co_await NextFrame();
  }
  // Removes the overshoot of the last frame, and also brings down a bar that stood above the
  // target, since the loop only raises it.
  if (Image* bar = bossProgressBar.get()) bar->fillAmount = target;
  ShowImage(bossEffectImg, false);
  if (cycle > 0 && LevelState::completesForChest % cycle == 0) {
    ShowImage(bossEffectImg, true);
    if (cycle == 4) {
      // The last dot stays unlit. Writing i + 1 < size() rather than i < size() - 1 keeps an empty
      // list from wrapping the unsigned size.
      for (size_t i = 0; i + 1 < bossProgressDots.size(); ++i) SetDot(bossProgressDots[i].get(), true);
      // The first cycle of 4 is followed by one of 7, counted from zero; both values are saved
      // together so that a restart finds them consistent.
      LevelState::bossLevel = 7;
      LevelState::completesForChest = 0;
      LevelState::SaveProgress();
    } else if (cycle == 7) {
      for (size_t i = 0; i + 1 < bossProgressDots2.size(); ++i) SetDot(bossProgressDots2[i].get(), true);
    }
    showBossIntro = true;
    LevelState::isBossLevel = true;
  }
  co_await Wait(1.0);
}

namespace {
std::string Percent(float fraction) {
  // A whole percentage prints without decimals (20 for a fifth).
  float p = fraction * 100.0f;
  float r = std::round(p);
  // The tolerance absorbs float error from the multiplication. A third is no whole percentage and
  // prints as 33.3333%.
  if (std::fabs(p - r) < 1e-3f) return std::to_string(static_cast<int>(r)) + "%";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g%%", p);
  return buf;
}
}  // namespace

// Runs the bar from the previous level's share to the current one. With a target of 5 and 3
// completes it starts at 0.4 and fills to 0.6 in about a second. Only a fill that reaches 1 goes
// on to the award and the new round.
Sequence UIHandlerBase::CalcFishProgress() {
  const float target = levelsTarget > 0 ? levelsTarget : 5;
  // A count of 0 would give a negative share, hence the clamp below.
  float start = static_cast<float>(LevelState::completesCount - 1) / target;
  if (start < 0) start = 0;
  if (Image* bar = fishProgressBar.get()) bar->fillAmount = start;
  if (Text* t = fishProgressTxt.get()) t->text = Percent(start);
  co_await Wait(1.0);
  const float goal = static_cast<float>(LevelState::completesCount) / target;
  float fill = start;
  while (fill < goal && fill < 1) {
    fill += 0.2f * Time().deltaTime;
    if (Image* bar = fishProgressBar.get()) bar->fillAmount = fill;
    if (Text* t = fishProgressTxt.get()) t->text = std::to_string(static_cast<int>(fill * 100)) + "%";
    co_await NextFrame();
  }
  if (fill < 1) co_return;
  // Once every fish is available there is nothing left to earn: the meter stops full and the
  // counter starts a new round, without looking past the last fish.
  const int avail = Settings().GetInt(GameEnums::fishesAvailable, 0);
  if (avail + 1 < UpgradeHandler::totalUpgrades) {
    std::vector<bool> owned = UpgradeHandler::GetUnlockedFishes();
    const int next = avail + 1;
    bool nextOwned = next < static_cast<int>(owned.size()) && owned[static_cast<size_t>(next)];
    // Steps over the next fish if the player already owns it: from 2, with fish 3 owned, the index
    // becomes 4. Only that one fish is tested.
    Settings().SetInt(GameEnums::fishesAvailable, avail + (nextOwned ? 2 : 1));
    // The callbacks hold a ref instead of this, and test it, because the handler may be gone by
    // the time they run.
    Ref<UIHandlerBase> self = this;
    PopUpArbiter::Request(
        PopUpArbiter::Kind::NewFish,
        [self] {
          UIHandlerBase* u = self.get();
          if (!u || u->pages.size() <= 6 || !u->pages[6]) return false;
          u->ShowFishUnlock(true);
          showFishUnlockOnLc = true;
          return true;
        },
        [self] {
          // The pop-up and the fish page it leads to are one overlay.
          UIHandlerBase* u = self.get();
          if (!u) return false;
          auto shown = [u](size_t i) { return i < u->pages.size() && u->pages[i] && u->pages[i]->activeSelf(); };
          return shown(6) || (showFishUnlockOnLc && shown(3));
        });
  }
  // The round restarts at 1, not 0, so with a target of 5 four more completes fill the meter.
  LevelState::completesCount = 1;
  LevelState::SaveProgress();
}

// Ownership is tested first, so an owned fish gets its line even without a shop. A watch count
// above zero takes precedence over the price.
std::string UIHandlerBase::NewFishLine(const UpgradeHandler* shop, int fish) {
  // Say what the player has to do for the fish: it is not waiting while it still costs coins.
  const std::vector<bool> owned = UpgradeHandler::GetUnlockedFishes();
  if (fish >= 0 && fish < static_cast<int>(owned.size()) && owned[static_cast<size_t>(fish)])
    return "A new fish is yours: pick it!";
  if (!shop || fish < 0 || fish >= static_cast<int>(shop->prices.size())) return "A new fish is in the shop";
  const int price = shop->prices[static_cast<size_t>(fish)];
  // This list is checked for length separately, since it may be shorter than prices.
  if (shop->WatchCountToUnlock.size() > static_cast<size_t>(fish) && shop->WatchCountToUnlock[static_cast<size_t>(fish)] > 0)
    return "A new fish: watch videos to win it";
  return "New in the shop for " + std::to_string(price) + " coins";
}

std::string UIHandlerBase::FishProgressLine(const UpgradeHandler* shop, int fish, int completes, float target) {
  std::string newest;
  if (fish <= 0) {
    newest = "Only your first fish so far";
  } else {
    const std::vector<bool> owned = UpgradeHandler::GetUnlockedFishes();
    if (fish < static_cast<int>(owned.size()) && owned[static_cast<size_t>(fish)]) newest = "Newest fish: yours";
    else if (shop && fish < static_cast<int>(shop->WatchCountToUnlock.size()) && shop->WatchCountToUnlock[static_cast<size_t>(fish)] > 0)
      newest = "Newest fish: watch videos to win it";
    else if (shop && fish < static_cast<int>(shop->prices.size()))
      newest = "Newest fish: " + std::to_string(shop->prices[static_cast<size_t>(fish)]) + " coins";
    else newest = "Newest fish: in the shop";
  }
  if (fish + 1 >= UpgradeHandler::totalUpgrades) return newest + "\nEvery fish is in the shop";
  const int goal = target > 0 ? static_cast<int>(std::lround(target)) : 5;
  // With a goal of 5 and 3 completes, 2 levels are left; a count at or past the goal still reads
  // as 1 level.
  int left = goal - completes;
  if (left < 1) left = 1;
  return newest + "\nNext fish in " + std::to_string(left) + (left == 1 ? " level" : " levels");
}

// Gives null when there are fewer than four pages or page 3 has no handler; both line builders
// accept that.
const UpgradeHandler* UIHandlerBase::FishShop() const {
  // The fish page may not have woken yet: its handler is read straight off the page.
  GameObject* shopPage = pages.size() > 3 ? pages[3].get() : nullptr;
  return shopPage ? shopPage->GetComponent<UpgradeHandler>() : nullptr;
}

void UIHandlerBase::SetFishUnlockMode(bool store) {
  storeView_ = store;
  if (Text* t = fishUnlockTitle.get()) t->text = store ? "FISH PROGRESS" : "NEW FISH!";
  if (GameObject* b = fishUnlockLaterBtn.get()) b->SetActive(!store);
  if (GameObject* b = storeBackBtn.get()) b->SetActive(store);
}

// The flag is cleared before the range check below, so a dismissal counts even when the saved
// index is past the last fish.
void UIHandlerBase::ShowFishUnlock(bool _action) {
  // Dismissed ("Later"): the fish page is no longer owed to this level end.
  if (!_action) showFishUnlockOnLc = false;
  const int fish = Settings().GetInt(GameEnums::fishesAvailable, 0);
  if (fish >= UpgradeHandler::totalUpgrades) return;
  if (_action) {
    // Page 6 doubles as the store view, so its title and close buttons are set before it is shown.
    SetFishUnlockMode(false);
    if (Text* info = fishUnlockInfo.get()) info->text = NewFishLine(FishShop(), fish);
  }
  if (pages.size() > 6)
    if (GameObject* p = pages[6].get()) p->SetActive(_action);
}

void UIHandlerBase::ShowFishSelection() {
  // Opened from the level in play: closing it goes back to play, whatever an earlier level end left.
  showFishUnlockOnLc = false;
  ShowPage(3);
  LevelState::gameActive = false;
}

// Swaps the two pages directly instead of through ShowPage and leaves showFishUnlockOnLc as it is,
// so CloseFishSelection can still tell that the level-end screen lies underneath.
void UIHandlerBase::ShowFishSelectionFromFishUnlock() {
  if (pages.size() > 6)
    if (GameObject* p = pages[6].get()) p->SetActive(false);
  if (pages.size() > 3)
    if (GameObject* p = pages[3].get()) p->SetActive(true);
  LevelState::gameActive = false;
}

void UIHandlerBase::CloseFishSelection() {
  if (AdManager* ad = AdManager::instance)
    ad->RunActions(AdManager::Actiontype::Upgrade_Play, LevelSelectionHandler::currentLevel, 0);
  // From a level end only the fish page is hidden and gameActive is left alone; otherwise page 0
  // returns and play resumes. The flag is used up here, so it cannot affect a later close.
  if (showFishUnlockOnLc) {
    if (pages.size() > 3)
      if (GameObject* p = pages[3].get()) p->SetActive(false);
    showFishUnlockOnLc = false;
  } else {
    ShowPage(0);
    LevelState::gameActive = true;
  }
  StartCheckIngameUiActive(2);
}

// Clears the slots first, so a smaller count than last time leaves none lit. A count above the
// number of slots fills them all, and the rest is ignored.
void UIHandlerBase::ShowStoredKeys() {
  int n = Settings().GetInt(GameEnums::keysCollected, 0);
  for (auto& k : keys)
    if (GameObject* g = k.get()) g->SetActive(false);
  for (int i = 0; i < n && i < static_cast<int>(keys.size()); ++i)
    if (GameObject* g = keys[static_cast<size_t>(i)].get()) g->SetActive(true);
}

// Flies a copy of keyRef from the fish to the slot, then lights the slot. The saved key count is
// not changed here.
Sequence UIHandlerBase::CollectAKey(int indx) {
  if (indx < 0 || indx >= static_cast<int>(keys.size())) co_return;
  GameObject* ref = keyRef.get();
  GameObject* org = keyOrgPoint.get();
  if (!ref || !org) {
    // Without the flying key the slot still fills.
    if (GameObject* k = keys[static_cast<size_t>(indx)].get()) k->SetActive(true);
    co_return;
  }
  // Climbs to the root above keyOrgPoint, so the copy is not parented inside a nested panel.
  GameObject* top = org;
  while (top->transform().parent()) top = top->transform().parent();
  Ref<GameObject> key = engine().Instantiate(ref, top);
  if (GameObject* k = key.get()) {
    // Over the fish: both anchors at the fish's viewport point.
    Vec2 vp{0.5f, 0.5f};
    if (LevelFlow* gm = LevelFlow::Current())
      if (Fish* f = gm->CurrentFish())
        if (Camera* cam = Camera::main()) vp = cam->WorldToViewportPoint(f->transform().position());
    if (auto* rt = k->GetComponent<RectTransform>()) {
      rt->anchorMin = rt->anchorMax = vp;
      rt->SetAnchoredPosition({0, 0});
    }
    k->SetActive(true);
  }
  co_await Wait(1.5);
  // Fetched again because either object may have been destroyed during the wait; the flight is
  // then skipped.
  GameObject* k = key.get();
  GameObject* slot = keys[static_cast<size_t>(indx)].get();
  if (k && slot) {
    // Anchored positions differ between the two: move by the difference of their canvas centres.
    auto centre = [](GameObject* o) {
      if (auto* rt = o->GetComponent<RectTransform>()) {
        Rect r = rt->CanvasRect();
        return Vec2{r.x + r.w / 2, r.y + r.h / 2};
      }
      return Vec2{};
    };
    // With the slot's centre at (300, 500) and the key's at (100, 200), the key's local position
    // moves by (200, 300); z is kept.
    Vec2 d = centre(slot) - centre(k);
    Vec3 p = k->transform().localPosition();
    PlayTween(MoveLocalTo(k, {p.x + d.x, p.y + d.y, p.z}, 1.0f));
    PlayTween(ScaleTo(k, {1, 1, 1}, 1.0f));
  }
  // Matches the one-second tweens, so the copy is removed as it arrives and the slot lights in its
  // place.
  co_await Wait(1.0);
  if (GameObject* kk = key.get()) engine().Destroy(kk);
  if (GameObject* s = keys[static_cast<size_t>(indx)].get()) s->SetActive(true);
}
