#pragma once
// platform/audio: audio sources and clips, and the audio device.
//
// Audio sources and clips as components (the device layer is audio_device.h).
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace pf {

class AudioClip;

// A clip by its game resource name (a synthesised WAV, e.g. "pin_pull"); a
// missing or undecodable one plays silence.
std::shared_ptr<AudioClip> LoadClip(const std::string& name);

class AudioSource : public Component {
 public:
  std::string clipName;  // designer field
  bool loop = false;
  bool playOnAwake = false;
  bool mute = false;
  float volume = 1;

  void SetClip(std::shared_ptr<AudioClip> c);
  std::shared_ptr<AudioClip> clip() const { return clip_; }
  void Play();
  void PlayDelayed(float seconds);
  void PlayOneShot(std::shared_ptr<AudioClip> c);
  void Stop();
  bool isPlaying() const;
  void SetMute(bool m);

  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  AudioSource() = default;
  AudioSource(const AudioSource& o);

 private:
  std::shared_ptr<AudioClip> clip_;
  int voice_ = -1;
  std::vector<int> oneShots_;  // voices of PlayOneShot: stopped and muted with the source
};

// Starts the audio device (silent in headless runs) and registers the clock.
void InstallAudio(bool silent);

}  // namespace pf
