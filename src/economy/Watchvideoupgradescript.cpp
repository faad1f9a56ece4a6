/*
 * Hooks AdManager's opener so that the after-level fish offer goes through the pop-up arbiter;
 * Open refuses whatever reason it gets, so the arbiter's open callback reports false.
 */
#include "economy/Watchvideoupgradescript.h"

#include "ads/AdManager.h"
#include "services/PopUpArbiter.h"
#include "platform/core/run_state.h"

Watchvideoupgradescript* Watchvideoupgradescript::Obj = nullptr;
static pf::RunStatic s_obj(Watchvideoupgradescript::Obj);

PF_REGISTER_COMPONENT(Watchvideoupgradescript) {}

void Watchvideoupgradescript::Awake() {
  Obj = this;
  AdManager::WatchVideoUpgradeOpener = [](int) {
    return PopUpArbiter::Request(
        PopUpArbiter::Kind::WatchVideoUpgrade,
        [] { return Obj && Obj->Open(Watchvideopopuptype::Levelcompeltebased); },
        [] { return false; });  // it never stays on screen: the offer always declines
  };
}

void Watchvideoupgradescript::OnDestroy() {
  // Another instance may have taken Obj over by now, and its pointer must stay.
  if (Obj == this) Obj = nullptr;
}

bool Watchvideoupgradescript::Open(Watchvideopopuptype) { return false; }
