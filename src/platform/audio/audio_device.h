#pragma once
// Low-level audio: clips decoded from WAV files and voices that play them.
//
// Two backends behind one API:
//  * real   - the game's own mixer (32 channels) on an SDL audio device: the game plays WAV
//             clips only, so no codec library is loaded;
//  * silent - no device at all. A voice "plays" for its clip's length on a clock that only moves
//             when the engine calls Advance(dt) once per frame, so headless runs and tests see
//             exactly the same is-playing answers every time.
// If the real device cannot be opened the device logs it and runs silent; nothing else changes.
//
// Muting, enabling and play-after-delay belong to the audio source component built on top of
// this; the global mute flags belong to the game's sound manager.
//
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class AudioDevice;

// A loaded sound. The length comes from our own reading of the WAV header, so the silent
// backend knows it too. A file that could not be read or decoded gives a clip of length 0
// that plays silence.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
 public:
  AudioClip(std::string name, std::string path);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& Name() const { return name_; }
  const std::string& Path() const { return path_; }
  // Seconds of sound; 0 for a clip that failed to load.
  double Length() const { return length_; }
  bool Valid() const { return length_ > 0; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }

 private:
  friend class AudioDevice;
  void FreeChunk();

  std::string name_;
  std::string path_;
  double length_ = 0;
  int sampleRate_ = 0;
  int channels_ = 0;
  // Samples in the open device's format (interleaved 16-bit stereo); null when silent. Shared
  // with the channels playing it, so freeing a sounding clip is safe.
  std::shared_ptr<const std::vector<int16_t>> pcm_;
};

// What the WAV header says. Exposed for tests and tools.
struct WavInfo {
  bool ok = false;
  std::string error;  // why not, when !ok
  int format = 0;     // 1 PCM, 3 IEEE float (after unwrapping the extensible form)
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  int blockAlign = 0;
  uint64_t frames = 0;  // whole frames present in the file
  uint64_t dataOffset = 0;  // where the first frame starts
  double Seconds() const { return sampleRate > 0 ? static_cast<double>(frames) / sampleRate : 0; }
};
WavInfo ParseWav(const std::vector<uint8_t>& bytes);

class AudioDevice {
 public:
  static AudioDevice& Instance();

  // silent = true: no device (headless, tests). Otherwise opens the default SDL audio device,
  // falling back to silent (with a log line) if that fails. Calling it again
  // re-initialises: every voice stops and the clock restarts at 0. Loaded clips stay usable.
  void Init(bool silent);
  void Shutdown();
  bool IsSilent() const { return silent_; }
  bool IsInitialised() const { return initialised_; }

  // Loads a WAV file. Never fails: an unreadable or undecodable file logs an error and gives a
  // clip of length 0.
  std::shared_ptr<AudioClip> LoadClip(const std::string& path);

  // Clips by the game's resource name ("pin_pull" -> DIR/pin_pull.wav), cached. Names are
  // plain words ([A-Za-z0-9_-]); anything else is refused with an error and a silent clip,
  // so a name can never walk out of the directory.
  void SetClipDirectory(const std::string& dir);
  const std::string& ClipDirectory() const { return clipDir_; }
  std::shared_ptr<AudioClip> ClipByName(const std::string& name);

  // Voices. Ids are positive and not reused until 2^31 plays later; 0 means "no voice" and
  // every call accepts it.
  // A null clip or a clip of length 0 returns a voice that is already finished (even when
  // looped: there is nothing to repeat). Volume is clamped to [0, 1].
  int Play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume);
  // While held, clips that do not loop play as silence (finished at once): a replay run faster
  // than real time keeps its music and loops but does not fire every sound of it at once.
  void SetOneShotsHeld(bool held) { oneShotsHeld_ = held; }
  void Stop(int voice);
  bool IsPlaying(int voice) const;
  void SetVoiceVolume(int voice, float volume);
  void StopAll();

  // Introspection for headless tests of the components above (what is sounding, how loud).
  float VoiceVolume(int voice) const;                      // 0 for an unknown voice
  std::shared_ptr<AudioClip> VoiceClip(int voice) const;   // null for a finished voice
  int PlayingVoiceCount() const;

  // The silent backend's clock; the engine calls this once per frame with the frame's dt.
  // Negative dt is ignored. The real backend keeps the clock too but asks the mixer.
  void Advance(double dt);
  double Now() const { return now_; }

 private:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  struct Voice {
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1;
    double start = 0;  // device clock at Play
    int channel = -1;  // real backend only
  };

  struct Mixer;  // the device and its channels, shared with the audio thread

  bool OpenReal();
  bool ChannelPlaying(int channel) const;
  bool DecodeChunk(AudioClip& clip, const std::vector<uint8_t>* bytes);
  bool VoiceAlive(int id, const Voice& v) const;
  void Prune();

  bool initialised_ = false;
  bool silent_ = true;
  double now_ = 0;
  int nextId_ = 1;
  std::map<int, Voice> voices_;
  std::unique_ptr<Mixer> mixer_;   // real backend only
  std::vector<int> channelOwner_;  // real backend: voice id currently on each mixer channel
  std::string clipDir_;
  std::map<std::string, std::shared_ptr<AudioClip>> byName_;
  std::vector<std::weak_ptr<AudioClip>> loaded_;  // so Shutdown can free their mixer data
  bool oneShotsHeld_ = false;
};

}  // namespace pf
