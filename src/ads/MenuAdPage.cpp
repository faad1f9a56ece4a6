/*
 * Fades in a full-screen advert picture after a delay in real time and hides it again on a tap or
 * on close. Awake gives the ad director an opener that asks PopUpArbiter for a turn, passing one
 * callback to open the page and one to tell whether it is still up. Open merely schedules
 * showMenuAd; a tap ends in Close, which runs the director's menu actions.
 */
#include "ads/MenuAdPage.h"

#include "services/PopUpArbiter.h"
#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "ads/RewardPopUpMotion.h"
#include "platform/core/log.h"
#include "platform/render/object_tweens.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"

using namespace pf;

MenuAdPage* MenuAdPage::instance = nullptr;
static pf::RunStatic s_instance(MenuAdPage::instance);

PF_REGISTER_COMPONENT(MenuAdPage) {
  t.Field("Page", &MenuAdPage::Page);
  t.Field("MenuAdImg", &MenuAdPage::MenuAdImg);
  t.Field("CloseBtn", &MenuAdPage::CloseBtn);
  t.Op("Open", &MenuAdPage::Open);
  t.Op("Close", &MenuAdPage::Close);
  t.Op("MenuAdClick", &MenuAdPage::MenuAdClick);
}

void MenuAdPage::Awake() {
  instance = this;
  AdManager::MenuAdOpener = [] {
    return PopUpArbiter::Request(
        PopUpArbiter::Kind::MenuAdvert,
        [] {
          // The component is looked up at call time because the stored opener can outlive it;
          // false tells the arbiter that nothing opened.
          if (!instance) return false;
          instance->Open();
          return true;
        },
        [] { return instance && instance->IsOpen(); });
  };
  if (GameObject* p = Page.get()) p->SetActive(false);
}

void MenuAdPage::OnDestroy() {
  if (instance == this) instance = nullptr;
}

bool MenuAdPage::IsOpen() const {
  GameObject* p = Page.get();
  return p && p->activeInHierarchy();
}

void MenuAdPage::Open() {
  // The page stays hidden through this delay, so IsOpen is still false until showMenuAd runs.
  const float delay = AdManager::instance ? AdManager::instance->menuAdDelay : 1.0f;
  InvokeRealtime("showMenuAd", delay, [this] { showMenuAd(); });
}

void MenuAdPage::showMenuAd() {
  if (GameObject* p = Page.get()) p->SetActive(true);
  if (RawImage* img = MenuAdImg.get()) {
    if (AdManager* ad = AdManager::instance) img->texture = ad->MenuAdTexture;
    StopTweens(img->gameObject());
    Color c = img->color;
    c.a = 0;
    img->color = c;
    PlayTween(AlphaTo(img, 1, 1).SetIgnoreTimeScale());
  }
  // The close control waits 2.5 seconds of real time, well after the one-second fade has finished.
  SpringGrow(CloseBtn.get(), 0.4f, 2.5f, true);
}

void MenuAdPage::MenuAdClick() {
  if (!IsOpen()) return;
  if (AdManager* ad = AdManager::instance) {
    const std::string& link = ad->Config().MenuAdLinkTo;
    if (link.empty()) LogInfo("menu advert: no link");
    else OS::Get().OpenURL(link);
  }
  Close();
}

void MenuAdPage::Close() {
  // Cancelling first keeps a page closed during its delay from appearing later.
  CancelInvoke("showMenuAd");
  // Read before hiding, since IsOpen is false afterwards; closing a page that never appeared runs
  // no menu actions.
  const bool wasOpen = IsOpen();
  if (GameObject* p = Page.get()) p->SetActive(false);
  if (wasOpen)
    if (AdManager* ad = AdManager::instance) ad->RunActions(AdManager::PageType::Menu, 1, 0);
}
