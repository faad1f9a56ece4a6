/*
 * Runs the rating pop-up from request to result. Awake registers an opener that goes through
 * PopUpArbiter, and Open resets the stars and drops the panel in. StarClick picks the button to
 * offer, and both buttons store IsRated, notify the listeners and close. AdManager is told once
 * per opening that the page is finished, from Close or, if the page is destroyed while open, from
 * OnDestroy.
 */
#include "shell/RatePage.h"

#include "services/PopUpArbiter.h"
#include <utility>

#include "ads/AdManager.h"
#include "platform/render/render.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

RatePage* RatePage::instance = nullptr;
static RunStatic r1(RatePage::instance);

namespace {
struct Listeners {
  int next = 1;
  std::vector<std::pair<int, RatePage::RateSuccessCheck>> list;
};
Listeners& RateListeners() {
  static Listeners l;
  return l;
}
// A reset also restarts the tokens at 1, so a token kept from before it must not be used to remove
// a listener.
RunStateReset resetListeners([] { RateListeners() = Listeners{}; });
}  // namespace

PF_REGISTER_COMPONENT(RatePage) {
  t.Field("PopUp", &RatePage::PopUp);
  t.Field("FillStars", &RatePage::FillStars);
  t.Field("RateBtn", &RatePage::RateBtn);
  t.Field("ThankYouBtn", &RatePage::ThankYouBtn);
  t.Field("Desc", &RatePage::Desc);
  t.Op("Open", &RatePage::Open);
  t.Op("Close", &RatePage::Close);
  t.Op("StarClick", &RatePage::StarClick);
  t.Op("ThankYouClick", &RatePage::ThankYouClick);
  t.Op("RateClick", &RatePage::RateClick);
}

int RatePage::AddRateSuccessListener(RateSuccessCheck fn) {
  Listeners& l = RateListeners();
  l.list.emplace_back(l.next, std::move(fn));
  return l.next++;
}

void RatePage::RemoveRateSuccessListener(int token) {
  auto& list = RateListeners().list;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first == token) {
      list.erase(list.begin() + static_cast<long>(i));
      return;
    }
}

void RatePage::RaiseRateSuccess() {
  auto copy = RateListeners().list;  // a listener may remove itself
  for (auto& [token, fn] : copy)
    if (fn) fn();
}

void RatePage::Awake() {
  instance = this;
  AdManager::RatePageOpener = [] {
    return PopUpArbiter::Request(
        PopUpArbiter::Kind::Rate,
        [] {
          if (!instance) return false;
          instance->Open();
          return true;
        },
        [] { return instance && instance->gameObject()->activeInHierarchy(); });
  };
  // The page hides itself once the opener is in place; Open switches it on again.
  gameObject()->SetActive(false);
}

void RatePage::OnDestroy() {
  // Left with the page open (a scene load): the level flow waiting for it goes on.
  if (open_ && AdManager::instance) AdManager::instance->RatePopupCheckDone();
  // Cleared only if it still points here, so a page that has since taken over stays registered.
  if (instance == this) instance = nullptr;
}

void RatePage::Open() {
  gameObject()->SetActive(true);
  for (auto& s : FillStars)
    if (GameObject* g = s.get()) g->SetActive(false);
  if (GameObject* b = ThankYouBtn.get()) b->SetActive(false);
  if (GameObject* b = RateBtn.get()) b->SetActive(false);
  if (GameObject* p = PopUp.get()) {
    StopTweens(p, false);
    // The resting height is read only once. Read again during the drop, it would take a height in
    // mid-motion as the rest: with a rest of 50 the panel starts at 1050, and a second Open on the
    // way must still aim for 50.
    if (!haveRest_) {
      restY_ = p->transform().localPosition().y;
      haveRest_ = true;
    }
    Vec3 at = p->transform().localPosition();
    p->transform().SetLocalPosition({at.x, restY_ + 1000, at.z});
    PlayTween(MoveLocalY(p, restY_, 0.4f).SetEase(Ease::Spring));
  }
  open_ = true;
}

// Lit stars are not cleared here, only in Open: choosing 5 and then 3 leaves five lit but swaps
// Rate for Thank you, because the buttons follow the latest count.
void RatePage::StarClick(int StarCount) {
  if (GameObject* b = ThankYouBtn.get()) b->SetActive(false);
  if (GameObject* b = RateBtn.get()) b->SetActive(false);
  for (int i = 0; i < StarCount && i < static_cast<int>(FillStars.size()); ++i)
    if (GameObject* g = FillStars[static_cast<size_t>(i)].get()) g->SetActive(true);
  GameObject* show = StarCount >= 4 ? RateBtn.get() : ThankYouBtn.get();
  if (show) show->SetActive(true);
}

void RatePage::RateClick() {
  // Marked before the store opens, so choosing Rate counts whatever the player then does there.
  Settings().SetString("IsRated", "true");
  OS::Get().OpenURL(std::string("market://details?id=") + OS::Get().PackageId());
  RaiseRateSuccess();
  Close();
}

void RatePage::ThankYouClick() {
  Settings().SetString("IsRated", "true");
  RaiseRateSuccess();
  Close();
}

void RatePage::Close() {
  // Closing twice (a double tap, or closing during the opening motion) reports once.
  bool wasOpen = open_;
  // Cleared before AdManager is called, so a Close triggered from that call would not report
  // again.
  open_ = false;
  if (GameObject* p = PopUp.get()) {
    StopTweens(p, false);
    if (haveRest_) {
      Vec3 at = p->transform().localPosition();
      // Stopping the drop can leave the panel anywhere on its way, so it is put back at its rest
      // height.
      p->transform().SetLocalPosition({at.x, restY_, at.z});
    }
  }
  if (wasOpen && AdManager::instance) AdManager::instance->RatePopupCheckDone();
  gameObject()->SetActive(false);
}
