#pragma once
// The settings page: sound, music, vibration and reduced-motion toggles kept in the
// settings store, the privacy policy and the way home to the menu.
#include "platform/core/engine.h"

namespace pf { class Animator; }

class Settings : public pf::Component {
 public:
  // Each toggle's animator bool "isOn" is both its look and its state.
  pf::Ref<pf::Animator> soundBtn, musicBtn, vibrationBtn;
  pf::Ref<pf::Animator> reducedMotionBtn;  // optional: pages without the toggle leave it empty

  void OnEnable() override;
  void OnOrOFF(pf::Animator* animator);
  void OnOffMuisc(pf::Animator* animator);
  void OnOffSounds(pf::Animator* animator);
  void OnOffVibration(pf::Animator* animator);
  void OnOffReducedMotion(pf::Animator* animator);
  void Privacypolicyclicked();
  void HomeBtnClick();
  void HomeBtn();
};
