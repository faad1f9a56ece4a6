/*
 * Toggles the quit panel on the Escape key and stops the game clock while it is open. Show keeps
 * the time scale it finds before setting it to 0, and Hide or OnDestroy puts it back.
 * isNativeExtiOpened records that the panel holds the clock, so both restore the scale only when
 * it is set.
 */
#include "shell/ExitPopUp.h"

#include "ads/AdManager.h"
#include "ads/Ad_Configs.h"
#include "services/PopUpArbiter.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/core/run_state.h"

using namespace pf;

ExitPopUp* ExitPopUp::instance = nullptr;
static RunStatic r1(ExitPopUp::instance);

PF_REGISTER_COMPONENT(ExitPopUp) {
  t.Field("PopUp_NoAd", &ExitPopUp::PopUp_NoAd);
  t.Field("ExitAdObj", &ExitPopUp::ExitAdObj);
  t.Op("YesClick", &ExitPopUp::YesClick);
  t.Op("NoClick", &ExitPopUp::NoClick);
  t.Op("ExitAdClick", &ExitPopUp::ExitAdClick);
}

void ExitPopUp::Awake() {
  instance = this;
  if (GameObject* p = PopUp_NoAd.get()) p->SetActive(false);
}

void ExitPopUp::OnDestroy() {
  // Leaving the scene with the panel open must not leave the next one frozen.
  if (isNativeExtiOpened) Time().timeScale = scaleBefore_;
  if (instance == this) instance = nullptr;
}

void ExitPopUp::Update() {
  if (!Input().GetKeyDown(Key::Escape)) return;
  if (isNativeExtiOpened) Hide();
  else Show();
}

void ExitPopUp::Show() {
  GameObject* p = PopUp_NoAd.get();
  // Returns before the clock is touched; otherwise the game would freeze with no panel on screen
  // to close.
  if (!p) {
    LogError("exit panel: PopUp_NoAd is not set on " + gameObject()->name);
    return;
  }
  p->SetActive(true);
  p->transform().SetLocalPosition({0, 0, 0});
  if (GameObject* ad = ExitAdObj.get()) {
    // Also false when there is no AdManager. The panel opens either way; only its advert depends
    // on these two checks.
    const bool linked = AdManager::instance && !AdManager::instance->Config().ExitAdLinkTo.empty();
    const bool allowed = PopUpArbiter::AdvertsAllowed();
    if (!linked) LogInfo("exit panel: no exit advert link; the advert is not shown");
    else if (!allowed) LogInfo("exit panel: the advert waits for the new player's first minutes to pass");
    ad->SetActive(linked && allowed);
  }
  // Has to be read before the clock is stopped, or the saved scale would be 0 and Hide would leave
  // the game frozen.
  scaleBefore_ = Time().timeScale;
  Time().timeScale = 0;
  isNativeExtiOpened = true;
}

void ExitPopUp::Hide() {
  if (GameObject* p = PopUp_NoAd.get()) p->SetActive(false);
  // Without this check, a Hide with no panel open would overwrite the current time scale with an
  // old saved one.
  if (isNativeExtiOpened) Time().timeScale = scaleBefore_;
  isNativeExtiOpened = false;
}

void ExitPopUp::NoClick() { Hide(); }

void ExitPopUp::YesClick() {
  LogInfo("exit confirmed");
  OS::Get().MoveToBackgroundAndQuit();
}

void ExitPopUp::ExitAdClick() {
  if (!AdManager::instance) return;
  const std::string& link = AdManager::instance->Config().ExitAdLinkTo;
  if (link.empty()) return;
  LogInfo("exit advert: " + link);
  OS::Get().OpenURL(link);
}
