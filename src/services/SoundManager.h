#pragma once
// The scene's sound manager: one music source and four effect sources, each
// with its clip list, gated by the two mute flags of the run.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf { class AudioSource; class AudioClip; }

class SoundManager : public pf::Component {
 public:
  std::vector<pf::Ref<pf::AudioSource>> MUSICSOURCE;
  pf::Ref<pf::AudioSource> SORUCE1, SOURCE2, SOURCE3, SOURCE4;
  std::vector<std::string> bg_music_clip;
  std::vector<std::string> source1clips, source2clips, source3clips, source4clips;
  bool PlayMusicDefault = true;
  bool PlayMusicLoop = true;
  float bgMusicDelay = 0;

  static bool ismutemusic;
  static bool ismutesound;
  static SoundManager* obj;

  void Awake() override;
  void OnDestroy() override;
  void PlayBgM(bool sloop, float _delay);
  void PlayBgOf(int clipIndex, bool needLoop, float _delay);
  void StopBgM();
  void PlaySource2Clip(int clipindex, float delayy);
  void PlaySource3Clip(int clipindex, float delayy, std::string Empty);
  bool IsSource2Playing() const;
  void StopSource2();
  void EnableMusic();
  void DisableMusic();
  void EnableSounds();
  void DisableSounds();
};
