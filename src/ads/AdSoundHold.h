#pragma once
// Holds the scene's sounds while an advert has the screen (a full-screen advert shown, or the
// player gone to follow the banner) and gives them back as they were when it closes. It sits
// beside the ad controller, whose notifications are wired to Hold and Release in the scene.
#include <vector>

#include "platform/core/engine.h"

namespace pf { class AudioSource; }

class AdSoundHold : public pf::Component {
 public:
  static AdSoundHold* Instance;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Hold();
  void Release();
  bool Held() const { return held_; }

 private:
  void MuteAll();
  bool held_ = false;
  std::vector<pf::Ref<pf::AudioSource>> muted_;  // the sources Hold muted (not those already muted)
};
