#include "ads/AdSoundHold.h"

#include <string>

#include "platform/audio/audio.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/run_state.h"

using namespace pf;

AdSoundHold* AdSoundHold::Instance = nullptr;
static RunStatic r1(AdSoundHold::Instance);
static StaticRegistration s1("AdSoundHold.held", [] { return Var(AdSoundHold::Instance && AdSoundHold::Instance->Held()); });

PF_REGISTER_COMPONENT(AdSoundHold) {
  t.Op("Hold", &AdSoundHold::Hold);
  t.Op("Release", &AdSoundHold::Release);
}

void AdSoundHold::Awake() { Instance = this; }

void AdSoundHold::OnDestroy() {
  Release();  // a hold never outlives the controller it listens to
  if (Instance == this) Instance = nullptr;
}

void AdSoundHold::Hold() {
  if (held_) return;  // opened twice (an advert over a followed banner): one hold
  held_ = true;
  MuteAll();
  LogInfo("advert on screen: " + std::to_string(muted_.size()) + " sound sources held");
}

void AdSoundHold::MuteAll() {
  for (AudioSource* s : engine().FindObjectsOfType<AudioSource>(true)) {
    if (s->mute) continue;  // muted by the player's settings, or already held
    s->SetMute(true);
    muted_.push_back(s);
  }
}

void AdSoundHold::Update() {
  // A scene that loads under the advert (HOME, then the interstitial) is held too.
  if (held_) MuteAll();
}

void AdSoundHold::Release() {
  if (!held_) return;
  held_ = false;
  for (const Ref<AudioSource>& r : muted_)
    if (AudioSource* s = r.get()) s->SetMute(false);
  muted_.clear();
  LogInfo("advert closed: the sounds go on");
}
