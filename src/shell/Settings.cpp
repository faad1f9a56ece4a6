/*
 * Connects the settings toggles to sound, vibration and reduced motion, and leads back to the
 * menu. OnEnable copies the current state into each animator's isOn. OnOrOFF flips that bool, and
 * the OnOff handlers then read it as the new state, so the flip has to come before them. Names
 * from pf are imported one by one because this class shares its name with the pf::Settings store.
 */
#include "shell/Settings.h"

#include "ads/AdManager.h"
#include "ads/GoogleAdMobController_Single.h"
#include "game/ReducedMotion.h"
#include "platform/os/os.h"
#include "platform/render/render.h"
#include "platform/store/settings.h"
#include "services/SoundManager.h"
#include "shell/InGamePages.h"

using pf::Animator;
using pf::GameObject;
using pf::OS;

PF_REGISTER_COMPONENT(Settings) {
  t.Field("soundBtn", &Settings::soundBtn);
  t.Field("musicBtn", &Settings::musicBtn);
  t.Field("vibrationBtn", &Settings::vibrationBtn);
  t.Field("reducedMotionBtn", &Settings::reducedMotionBtn);
  t.Op("OnOrOFF", &Settings::OnOrOFF);
  t.Op("OnOffMuisc", &Settings::OnOffMuisc);
  t.Op("OnOffSounds", &Settings::OnOffSounds);
  t.Op("OnOffVibration", &Settings::OnOffVibration);
  t.Op("OnOffReducedMotion", &Settings::OnOffReducedMotion);
  t.Op("Privacypolicyclicked", &Settings::Privacypolicyclicked);
  t.Op("HomeBtnClick", &Settings::HomeBtnClick);
  t.Op("HomeBtn", &Settings::HomeBtn);
}

// A missing animator reads as off, so a handler called without one switches its feature off.
static bool IsOn(Animator* a) { return a && a->GetBool("isOn"); }

// Shown each time with the switches in force for this run.
void Settings::OnEnable() {
  if (Animator* a = soundBtn.get()) a->SetBool("isOn", !SoundManager::ismutesound);
  if (Animator* a = musicBtn.get()) a->SetBool("isOn", !SoundManager::ismutemusic);
  // Vibration counts as on until the player has stored a choice, hence the default of 1.
  if (Animator* a = vibrationBtn.get()) a->SetBool("isOn", pf::Settings().GetInt("_vibration", 1) == 1);
  if (Animator* a = reducedMotionBtn.get()) a->SetBool("isOn", ReducedMotion::On());
}

void Settings::OnOrOFF(Animator* animator) {
  if (animator) animator->SetBool("isOn", !animator->GetBool("isOn"));
}

void Settings::OnOffMuisc(Animator* animator) {
  bool on = IsOn(animator);
  if (SoundManager* s = SoundManager::obj) {
    if (on) s->EnableMusic();
    else s->DisableMusic();
  } else {
    // With no SoundManager alive the static flag is set directly, so OnEnable still shows the
    // right state.
    SoundManager::ismutemusic = !on;
  }
  pf::Settings().SetInt("musicIsOn", on ? 1 : 0);
}

void Settings::OnOffSounds(Animator* animator) {
  bool on = IsOn(animator);
  if (SoundManager* s = SoundManager::obj) {
    if (on) s->EnableSounds();
    else s->DisableSounds();
  } else {
    SoundManager::ismutesound = !on;
  }
  pf::Settings().SetInt("soundsIsOn", on ? 1 : 0);
}

void Settings::OnOffVibration(Animator* animator) {
  if (IsOn(animator)) {
    pf::Settings().SetInt("_vibration", 1);
    OS::Get().Vibrate(200);  // feedback that it is on
  } else {
    pf::Settings().SetInt("_vibration", 0);
  }
}

// Takes effect at once: decorations and effects look at the setting as they move.
void Settings::OnOffReducedMotion(Animator* animator) { ReducedMotion::Set(IsOn(animator)); }

void Settings::Privacypolicyclicked() {
  if (AdManager::instance) AdManager::instance->PrivayPolicyClick();
}

void Settings::HomeBtnClick() {
  if (InGamePages* ui = InGamePages::Current())
    if (GameObject* cover = ui->LoadingCover()) cover->SetActive(true);
  if (GoogleAdMobController_Single::instance) GoogleAdMobController_Single::instance->ShowInterstitialAd();
  Invoke("HomeBtn", 0.2, [this] { HomeBtn(); });
}

void Settings::HomeBtn() {
  // The time scale is global and would carry over into the menu if the game had been paused or
  // slowed.
  pf::Time().timeScale = 1;
  pf::engine().LoadScene("MenuScene");
}
