/*
 * Offers a gift box that a reward video opens. Awake gives AdManager an opener that goes through
 * PopUpArbiter, with TryOpen to show the page and IsOpen to tell whether it is still up. The
 * continue button asks for the video, and the reward callback closes the page, draws an amount and
 * hands it to the coins-added pop-up; this class credits no coins itself.
 */
#include "economy/GiftBoxPopUp.h"

#include "services/PopUpArbiter.h"
#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "economy/CoinsAddedPopUp.h"
#include "ads/RewardPopUpMotion.h"
#include "economy/RewardVideo.h"
#include "platform/time/clock.h"
#include "platform/core/run_state.h"

using namespace pf;

GiftBoxPopUp* GiftBoxPopUp::instance = nullptr;
static pf::RunStatic s_instance(GiftBoxPopUp::instance);

PF_REGISTER_COMPONENT(GiftBoxPopUp) {
  t.Field("Page", &GiftBoxPopUp::Page);
  t.Field("PopUp", &GiftBoxPopUp::PopUp);
  t.Field("ContinueBtn", &GiftBoxPopUp::ContinueBtn);
  t.Field("NoThanksBtn", &GiftBoxPopUp::NoThanksBtn);
  t.Op("Open", &GiftBoxPopUp::Open);
  t.Op("ContinueBtnClick", &GiftBoxPopUp::ContinueBtnClick);
  t.Op("NoThanksBtnClick", &GiftBoxPopUp::NoThanksBtnClick);
  t.Op("Close", &GiftBoxPopUp::Close);
}

namespace {
// The list belongs to the AdManager's configuration, so it is looked up at each use and not kept.
// Null means there is no AdManager.
const std::vector<int>* Amounts() {
  AdManager* ad = AdManager::instance;
  return ad ? &ad->Config().GiftBoxCoinsList : nullptr;
}
}  // namespace

void GiftBoxPopUp::Awake() {
  instance = this;
  AdManager::GiftBoxOpener = [] {
    return PopUpArbiter::Request(
        PopUpArbiter::Kind::GiftBox, [] { return instance && instance->TryOpen(); },
        [] { return instance && instance->IsOpen(); });
  };
  if (GameObject* p = Page.get()) p->SetActive(false);
}

void GiftBoxPopUp::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool GiftBoxPopUp::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

bool GiftBoxPopUp::TryOpen() {
  const std::vector<int>* list = Amounts();
  if (!list || list->empty()) {
    LogInfo("gift box: no amounts configured, not shown");
    return false;
  }
  Open();
  return true;
}

void GiftBoxPopUp::Open() {
  // A new number for each opening lets the reward callback tell this one from the opening its
  // video was asked in.
  ++opening_;
  if (GameObject* p = Page.get()) p->SetActive(true);
  SpringInFromAbove(PopUp.get(), {0, 0, 0}, 0.4f);
  SpringGrow(NoThanksBtn.get(), 0.5f, 1.5f, true);
}

void GiftBoxPopUp::ContinueBtnClick() {
  if (!IsOpen()) return;
  const int opening = opening_;
  AskRewardVideo<GiftBoxPopUp>(this, [opening](GiftBoxPopUp& g) {
    if (!g.IsOpen() || g.opening_ != opening) return;  // declined meanwhile: no box to open
    const std::vector<int>* list = Amounts();
    // Closing comes before the check of the amounts, so the page goes away even when nothing can
    // be drawn.
    g.Close();
    if (!list || list->empty()) return;
    // The empty check above guarantees that there is at least one index to draw.
    const int coins = (*list)[static_cast<size_t>(GameRandom().Below(list->size()))];
    if (CoinsAddedPopUp* c = CoinsAddedPopUp::instance) c->Open(coins, AdManager::RewardDescType::Gift);
    else LogError("gift box: no coins-added pop-up in this scene");
  });
}

void GiftBoxPopUp::NoThanksBtnClick() { Close(); }

void GiftBoxPopUp::Close() {
  if (GameObject* p = Page.get()) p->SetActive(false);
}
