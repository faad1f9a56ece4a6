/*
 * Shows the share invitation and passes the player's choice on. Awake registers an opener with
 * AdManager that queues through PopUpArbiter, then hides the page. Open drops the panel in and
 * brings the close button up late, and ShareClick shares and closes.
 */
#include "shell/SharePage.h"

#include "services/PopUpArbiter.h"
#include "ads/AdManager.h"
#include "platform/render/render.h"
#include "platform/render/object_tweens.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"
#include "shell/NativeShareHandler.h"

using namespace pf;

SharePage* SharePage::instance = nullptr;
static RunStatic r1(SharePage::instance);

PF_REGISTER_COMPONENT(SharePage) {
  t.Field("PopUp", &SharePage::PopUp);
  t.Field("CloseBtn", &SharePage::CloseBtn);
  t.Field("Desc", &SharePage::Desc);
  t.Op("Open", &SharePage::Open);
  t.Op("Close", &SharePage::Close);
  t.Op("ShareClick", &SharePage::ShareClick);
}

void SharePage::Awake() {
  instance = this;
  AdManager::SharePageOpener = [] {
    return PopUpArbiter::Request(
        PopUpArbiter::Kind::Share,
        [] {
          if (!instance) return false;
          instance->Open();
          return true;
        },
        [] { return instance && instance->gameObject()->activeInHierarchy(); });
  };
  gameObject()->SetActive(false);
}

void SharePage::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void SharePage::Open() {
  gameObject()->SetActive(true);
  if (GameObject* p = PopUp.get()) {
    StopTweens(p, false);
    // Kept from the first opening, so reopening during the drop does not take a raised height for
    // the resting one.
    if (!haveRest_) {
      restY_ = p->transform().localPosition().y;
      haveRest_ = true;
    }
    Vec3 at = p->transform().localPosition();
    p->transform().SetLocalPosition({at.x, restY_ + 1000, at.z});
    PlayTween(MoveLocalY(p, restY_, 0.4f).SetEase(Ease::Spring));
  }
  if (GameObject* c = CloseBtn.get()) {
    StopTweens(c, false);
    c->transform().SetLocalScale({0, 0, 1});
    // The close button stays at zero size for 2.5 seconds and is full size at about 3.
    PlayTween(ScaleXY(c, {1, 1}, 0.5f).SetDelay(2.5f).SetEase(Ease::Spring));
  }
}

void SharePage::ShareClick() {
  // Stored before the share starts, so it records the press and not whether the share went
  // through.
  Settings().SetString("IsFBShared", "true");
  if (AdManager::instance) AdManager::instance->FacebookShare(0);
  else NativeShareHandler::ShareApp();
  Close();
}

void SharePage::Close() {
  if (GameObject* p = PopUp.get()) StopTweens(p, true);
  if (GameObject* c = CloseBtn.get()) StopTweens(c, true);
  gameObject()->SetActive(false);
}
