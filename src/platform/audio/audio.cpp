#include "platform/audio/audio.h"

#include <algorithm>

#include "platform/audio/audio_device.h"
#include "platform/core/data_location.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace pf {
namespace {

const char* const kDelayedPlay = "AudioSource.PlayDelayed";

// Sources that started a voice. A source can be switched off before its OnEnable was ever
// delivered (a sound manager disabling its children inside its own Awake), in which case no
// OnDisable comes either; the clock sweeps those so a disabled source never keeps sounding.
std::vector<Ref<AudioSource>>& Sounding() {
  static std::vector<Ref<AudioSource>> list;
  return list;
}

void Track(AudioSource* s) {
  auto& list = Sounding();
  if (std::find(list.begin(), list.end(), Ref<AudioSource>(s)) == list.end()) list.emplace_back(s);
}

class AudioClock : public EngineService {
 public:
  void AfterUpdate(float) override {
    // Real time: music and effects go on while the game is paused, as on a device.
    AudioDevice::Instance().Advance(Time().unscaledDeltaTime);
    auto& list = Sounding();
    std::vector<Ref<AudioSource>> keep;
    keep.reserve(list.size());
    for (auto& r : list) {
      AudioSource* s = r.get();
      if (!s) continue;
      if (!s->isActiveAndEnabled()) s->Stop();
      if (s->isPlaying()) keep.push_back(r);
    }
    list.swap(keep);
  }
};

}  // namespace

std::shared_ptr<AudioClip> LoadClip(const std::string& name) { return AudioDevice::Instance().ClipByName(name); }

PF_REGISTER_COMPONENT(AudioSource) {
  t.Field("clipName", &AudioSource::clipName);
  t.Field("loop", &AudioSource::loop);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
  t.Field("mute", &AudioSource::mute);
  t.Field("volume", &AudioSource::volume);
  t.Op("Play", &AudioSource::Play);
  t.Op("Stop", &AudioSource::Stop);
}

// A copy starts silent: voices belong to the original.
AudioSource::AudioSource(const AudioSource& o)
    : Component(o),
      clipName(o.clipName),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute),
      volume(o.volume),
      clip_(o.clip_) {}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
  // Changing the clip cuts off whatever the source was playing or about to play.
  Stop();
  clip_ = std::move(c);
  clipName = clip_ ? clip_->Name() : std::string();
}

static float Loudness(bool mute, float volume) { return mute ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::Play() {
  Stop();
  // A disabled source, or one on an inactive object, stays silent.
  if (!isActiveAndEnabled()) return;
  if (!clip_ && !clipName.empty()) clip_ = LoadClip(clipName);
  if (!clip_) return;
  voice_ = AudioDevice::Instance().Play(clip_, loop, Loudness(mute, volume));
  Track(this);
}

void AudioSource::PlayDelayed(float seconds) {
  if (seconds <= 0) {
    Play();
    return;
  }
  Stop();
  if (!isActiveAndEnabled()) return;
  // A delayed call of game time: a time scale of 0 holds the sound back, Stop cancels it.
  Invoke(kDelayedPlay, seconds, [this] { Play(); });
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c) {
  if (!isActiveAndEnabled() || !c) return;
  auto& dev = AudioDevice::Instance();
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(), [&](int v) { return !dev.IsPlaying(v); }),
                  oneShots_.end());
  oneShots_.push_back(dev.Play(c, false, Loudness(mute, volume)));
  Track(this);
}

void AudioSource::Stop() {
  CancelInvoke(kDelayedPlay);
  auto& dev = AudioDevice::Instance();
  if (voice_ > 0) dev.Stop(voice_);
  voice_ = -1;
  for (int v : oneShots_) dev.Stop(v);
  oneShots_.clear();
}

// Muting keeps the voice running at volume 0, so isPlaying() stays true while muted, as the
// audio engines we mirror report it; a pending delayed play does not count as playing yet.
bool AudioSource::isPlaying() const {
  auto& dev = AudioDevice::Instance();
  if (voice_ > 0 && dev.IsPlaying(voice_)) return true;
  return std::any_of(oneShots_.begin(), oneShots_.end(), [&](int v) { return dev.IsPlaying(v); });
}

void AudioSource::SetMute(bool m) {
  mute = m;
  auto& dev = AudioDevice::Instance();
  float loud = Loudness(mute, volume);
  if (voice_ > 0) dev.SetVoiceVolume(voice_, loud);
  for (int v : oneShots_) dev.SetVoiceVolume(v, loud);
}

void AudioSource::Awake() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void InstallAudio(bool silent) {
  static AudioClock* clock = new AudioClock;
  Sounding().clear();
  AudioDevice::Instance().Init(silent);
  AudioDevice::Instance().SetClipDirectory(DataLocation::SoundDir(Engine::Get().AssetDir()));
  Engine::Get().AddService(clock);
}

}  // namespace pf
