/*
 * Reads WAV files into clips and plays them as numbered voices, mixed into an SDL audio device or,
 * on the silent backend, only timed. A clip name is checked, looked up in the cache and, if new,
 * read, parsed and decoded to 16-bit stereo; Play then hands the samples to a free mixer channel.
 * The SDL audio thread and the main thread share those channels, so both touch them under the
 * device lock. Voices hold the main thread's view, and channelOwner_ ties a channel to the voice
 * that last took it. Init must come before playing, and Advance must run regularly to move the
 * silent clock and drop finished voices.
 */
#include "platform/audio/audio_device.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace pf {
namespace {

// Upper limit on voices sounding at once on a real device; Play drops a 33rd rather than cutting
// off an older one.
constexpr int kMixerChannels = 32;
constexpr uint64_t kMaxClipBytes = 64ull << 20;  // our longest loop is ~1.3 MB
constexpr size_t kPruneAbove = 256;
constexpr int kDeviceRate = 44100;
// Unity gain in the integer mix: a sample is multiplied by the channel volume and divided by this,
// so 64 halves it.
constexpr int kMaxVolume = 128;

// Does no bounds check: the caller must know that at + 1 lies inside the buffer. Combining bytes
// by shifts gives the same result on any host byte order.
uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  // Widened before shifting, because a top byte of 0x80 or more shifted by 24 does not fit a
  // signed int.
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
bool Tag(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + static_cast<long>(at));
}

// "snd/pin_pull.wav" gives "pin_pull" and "a.b.wav" gives "a.b"; a leading dot is not taken for an
// extension, so ".wav" stays whole.
std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

// `out` is meaningful only when this returns true. An empty file counts as read and is left for
// ParseWav to refuse.
bool ReadFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "cannot open file";
    return false;
  }
  f.seekg(0, std::ios::end);
  std::streamoff size = f.tellg();
  if (size < 0) {
    error = "cannot read file";
    return false;
  }
  // Tested before the resize, so an oversized file costs no allocation.
  if (static_cast<uint64_t>(size) > kMaxClipBytes) {
    error = "file too large for a clip";
    return false;
  }
  f.seekg(0);
  out.resize(static_cast<size_t>(size));
  if (size > 0 && !f.read(reinterpret_cast<char*>(out.data()), size)) {
    error = "cannot read file";
    return false;
  }
  return true;
}

// With dots, slashes and backslashes excluded, a name cannot lead out of the clip directory when
// ClipByName builds a path from it.
bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  });
}

}  // namespace

// Walks the chunks after the 12-byte header, skipping unknown ones, and stops at the data chunk. A
// fmt chunk must therefore come before the data, or the file is refused as having none.
WavInfo ParseWav(const std::vector<uint8_t>& b) {
  WavInfo info;
  auto fail = [&](const char* why) {
    // Wipes fields already filled in, so a refused file carries nothing but its error.
    info = WavInfo{};
    info.error = why;
    return info;
  };
  if (b.size() < 12 || !Tag(b, 0, "RIFF") || !Tag(b, 8, "WAVE")) return fail("not a RIFF/WAVE file");

  bool haveFmt = false;
  bool haveData = false;
  uint64_t dataBytes = 0;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    uint32_t size = Le32(b, pos + 4);
    size_t body = pos + 8;
    uint64_t avail = b.size() - body;
    if (Tag(b, pos, "fmt ")) {
      // The reads below reach body + 15, so 16 bytes must be both declared and present.
      if (size < 16 || size > avail) return fail("bad fmt chunk");
      info.format = Le16(b, body);
      info.channels = Le16(b, body + 2);
      // Capped so that the cast to int cannot turn negative; the range check further down then
      // refuses such a rate.
      info.sampleRate = static_cast<int>(std::min<uint32_t>(Le32(b, body + 4), 1u << 30));
      info.blockAlign = Le16(b, body + 12);
      info.bitsPerSample = Le16(b, body + 14);
      if (info.format == 0xFFFE) {
        // extensible: the real format tag leads the sub-format GUID
        if (size < 40) return fail("bad extensible fmt chunk");
        info.format = Le16(b, body + 24);
      }
      haveFmt = true;
    } else if (Tag(b, pos, "data")) {
      // A truncated or streamed data chunk (size 0xFFFFFFFF) keeps the whole frames present.
      dataBytes = std::min<uint64_t>(size, avail);
      info.dataOffset = body;
      haveData = true;
      break;
    } else if (size > avail) {
      return fail("truncated chunk");
    }
    // Chunks are padded to an even length: a 5-byte chunk with its body at 20 puts the next header
    // at 26, not 25.
    pos = body + size + (size & 1u);
  }
  if (!haveFmt) return fail("no fmt chunk");
  if (!haveData) return fail("no data chunk");
  const bool pcm = info.format == 1 && (info.bitsPerSample == 8 || info.bitsPerSample == 16 ||
                                         info.bitsPerSample == 24 || info.bitsPerSample == 32);
  const bool flt = info.format == 3 && (info.bitsPerSample == 32 || info.bitsPerSample == 64);
  if (!pcm && !flt) return fail("unsupported sample format");
  if (info.channels < 1 || info.channels > 8) return fail("unsupported channel count");
  if (info.sampleRate < 1000 || info.sampleRate > 384000) return fail("unsupported sample rate");
  // 16-bit stereo must give 2 * 16 / 8 = 4. With the checks above this also rules out a zero
  // divisor in the next step.
  if (info.blockAlign != info.channels * info.bitsPerSample / 8) return fail("inconsistent block size");
  // A partial last frame is dropped: 1002 bytes at 4 bytes a frame make 250 frames.
  info.frames = dataBytes / static_cast<uint64_t>(info.blockAlign);
  info.ok = true;
  return info;
}

// ---------------------------------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)) {}

AudioClip::~AudioClip() { FreeChunk(); }

// Gives up only the clip's own share. A channel still playing holds another, so the samples stay
// alive under the callback; the next DecodeChunk on a real device decodes afresh.
void AudioClip::FreeChunk() { pcm_.reset(); }

// ---------------------------------------------------------------------------------------------

// Channels are read by SDL's audio thread inside the callback (which holds the device lock);
// the main thread changes them only between SDL_LockAudioDevice and SDL_UnlockAudioDevice.
struct AudioDevice::Mixer {
  // While `playing` is set, `pcm` must be non-null, since the callback dereferences it without a
  // test.
  struct Channel {
    std::shared_ptr<const std::vector<int16_t>> pcm;
    size_t pos = 0;  // next sample (not frame)
    bool loop = false;
    int volume = kMaxVolume;
    bool playing = false;
  };
  SDL_AudioDeviceID id = 0;
  std::array<Channel, kMixerChannels> channels;
  // Wider than the output so that channels add up without overflow: 32 at full scale reach about
  // 1,048,576.
  std::vector<int32_t> sum;

  struct Lock {
    explicit Lock(SDL_AudioDeviceID d) : id(d) { SDL_LockAudioDevice(id); }
    ~Lock() { SDL_UnlockAudioDevice(id); }
    SDL_AudioDeviceID id;
  };

  // Runs on the audio thread. `len` is in bytes and the loops count single samples, left and right
  // interleaved: 4096 bytes are 2048 samples, or 1024 stereo frames.
  static void Callback(void* user, Uint8* stream, int len) {
    auto* m = static_cast<Mixer*>(user);
    const size_t n = static_cast<size_t>(len) / sizeof(int16_t);
    m->sum.assign(n, 0);
    for (Channel& c : m->channels) {
      if (!c.playing) continue;
      const std::vector<int16_t>& pcm = *c.pcm;
      for (size_t i = 0; i < n;) {
        if (c.pos >= pcm.size()) {
          // The empty test matters for loops: with no samples `run` would be 0 and `i` would never
          // advance.
          if (!c.loop || pcm.empty()) {
            // After the reset `pcm` may refer to freed memory. Clearing `playing` makes the test
            // after the loop stop before it reads pcm.size().
            c.playing = false;
            c.pcm.reset();
            break;
          }
          c.pos = 0;
        }
        // Copies up to the end of the buffer or of the clip, whichever is nearer. A looping clip
        // of 3000 samples fills a first buffer of 2048, then gives 952, wraps and gives 1096 more.
        const size_t run = std::min(n - i, pcm.size() - c.pos);
        const int16_t* src = pcm.data() + c.pos;
        int32_t* dst = m->sum.data() + i;
        for (size_t k = 0; k < run; ++k) dst[k] += (src[k] * c.volume) / kMaxVolume;
        i += run;
        c.pos += run;
      }
      // A one-shot that ended exactly at the buffer's end is done now, not one buffer later.
      if (c.playing && !c.loop && c.pos >= pcm.size()) {
        c.playing = false;
        c.pcm.reset();
      }
    }
    auto* out = reinterpret_cast<int16_t*>(stream);
    // Clamped only after all channels are summed, so 30000 + 10000 saturates at 32767 instead of
    // wrapping to a negative value.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(m->sum[i], -32768, 32767));
  }
};

// ---------------------------------------------------------------------------------------------

AudioDevice& AudioDevice::Instance() {
  static AudioDevice device;
  return device;
}

AudioDevice::~AudioDevice() { Shutdown(); }

void AudioDevice::Init(bool silent) {
  // Lets Init be called again: the old device and its voices go before the new state is set.
  Shutdown();
  initialised_ = true;
  // Stays true unless OpenReal succeeds, so a failed open leaves a working silent backend.
  silent_ = true;
  now_ = 0;
  if (silent) {
    LogInfo("audio: silent backend");
    return;
  }
  if (OpenReal()) {
    silent_ = false;
  } else {
    LogError("audio: no audio device, running silent");
  }
}

bool AudioDevice::OpenReal() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogError(std::string("audio: SDL audio init failed: ") + SDL_GetError());
    return false;
  }
  // On the heap because SDL keeps the raw pointer as userdata; moving the unique_ptr into mixer_
  // later leaves the address unchanged.
  auto mixer = std::make_unique<Mixer>();
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &Mixer::Callback;
  want.userdata = mixer.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, our mixing stays S16 stereo.
  mixer->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (mixer->id == 0) {
    LogError(std::string("audio: cannot open the audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  mixer_ = std::move(mixer);
  // SDL opens a device paused, so the callback starts running from here.
  SDL_PauseAudioDevice(mixer_->id, 0);
  // 0 means no owner; Play wraps its ids back to 1, never to 0.
  channelOwner_.assign(kMixerChannels, 0);
  const char* driver = SDL_GetCurrentAudioDriver();
  LogInfo(std::string("audio: mixer open on driver ") + (driver ? driver : "?"));
  return true;
}

void AudioDevice::Shutdown() {
  StopAll();
  if (initialised_ && !silent_) {
    // Decoded data is in the device's format; free it now and decode again on the next play.
    for (auto& w : loaded_) {
      if (auto c = w.lock()) c->FreeChunk();
    }
    // Closed before the mixer is destroyed, as the callback uses the mixer until the close
    // returns.
    if (mixer_) SDL_CloseAudioDevice(mixer_->id);
    mixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(),
                               [](const std::weak_ptr<AudioClip>& w) { return w.expired(); }),
                loaded_.end());
  channelOwner_.clear();
  initialised_ = false;
  silent_ = true;
}

// Makes sure the clip has samples in the mixer's format, from `bytes` if given, else by reading
// its file again. On the silent backend it succeeds without decoding, since only the clip's length
// is needed there.
bool AudioDevice::DecodeChunk(AudioClip& clip, const std::vector<uint8_t>* bytes) {
  if (silent_ || clip.pcm_) return true;
  SDL_RWops* rw = bytes ? SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))
                        : SDL_RWFromFile(clip.path_.c_str(), "rb");
  SDL_AudioSpec wavFormat{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close `rw` itself, on failure as well.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &wavFormat, &data, &length)) {
    LogError("audio: mixer cannot decode '" + clip.path_ + "': " + SDL_GetError());
    return false;
  }
  // To the mixer's format: 16-bit stereo at the device rate.
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, 2, kDeviceRate) < 0) {
    LogError("audio: mixer cannot convert '" + clip.path_ + "': " + SDL_GetError());
    SDL_FreeWAV(data);
    return false;
  }
  // SDL converts in place, so the buffer needs room for the largest intermediate size: with
  // len_mult 4, 1000 bytes take 4000.
  std::vector<uint8_t> work(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
  std::memcpy(work.data(), data, length);
  SDL_FreeWAV(data);
  size_t outBytes = length;
  if (cvt.needed) {
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) {
      LogError("audio: mixer cannot convert '" + clip.path_ + "': " + SDL_GetError());
      return false;
    }
    outBytes = static_cast<size_t>(cvt.len_cvt);
  }
  // Rounded down to an even count, so 2049 samples become 2048. An odd count would swap left and
  // right each time a loop wraps.
  auto pcm = std::make_shared<std::vector<int16_t>>(outBytes / sizeof(int16_t) & ~size_t{1});
  std::memcpy(pcm->data(), work.data(), pcm->size() * sizeof(int16_t));
  clip.pcm_ = std::move(pcm);
  loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(),
                               [](const std::weak_ptr<AudioClip>& w) { return w.expired(); }),
                loaded_.end());
  // Held weakly, so this list does not keep clips alive. A clip decoded again after a reopen can
  // be listed twice, which only repeats a harmless FreeChunk.
  loaded_.push_back(clip.weak_from_this());
  return true;
}

// Never returns null: a file that fails gives a clip without length or format, so callers need no
// error path.
std::shared_ptr<AudioClip> AudioDevice::LoadClip(const std::string& path) {
  auto clip = std::make_shared<AudioClip>(Stem(path), path);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!ReadFile(path, bytes, error)) {
    LogError("audio: cannot load clip '" + path + "': " + error);
    return clip;
  }
  WavInfo info = ParseWav(bytes);
  if (!info.ok) {
    LogError("audio: cannot decode clip '" + path + "': " + info.error);
    return clip;
  }
  if (info.frames == 0) {
    LogError("audio: clip '" + path + "' has no samples");
    return clip;
  }
  clip->length_ = info.Seconds();
  clip->sampleRate_ = info.sampleRate;
  clip->channels_ = info.channels;
  if (!DecodeChunk(*clip, &bytes)) clip->length_ = 0;  // as silent as a file we could not read
  return clip;
}

void AudioDevice::SetClipDirectory(const std::string& dir) {
  // Setting the same directory again keeps the cached clips; a new one empties the cache because
  // names now stand for other files.
  if (dir == clipDir_) return;
  clipDir_ = dir;
  byName_.clear();
}

std::shared_ptr<AudioClip> AudioDevice::ClipByName(const std::string& name) {
  auto it = byName_.find(name);
  if (it != byName_.end()) return it->second;
  std::shared_ptr<AudioClip> clip;
  // Refused names return before the cache is written, so they are logged on each request.
  if (!ValidName(name)) {
    LogError("audio: refused clip name '" + name + "'");
    return std::make_shared<AudioClip>(name, std::string());
  }
  if (clipDir_.empty()) {
    LogError("audio: no clip directory set, clip '" + name + "' is silent");
    clip = std::make_shared<AudioClip>(name, std::string());
  } else {
    clip = LoadClip(clipDir_ + "/" + name + ".wav");
    clip->name_ = name;
  }
  // Failed names are cached too: one error line per missing clip, not one per play.
  byName_[name] = clip;
  return clip;
}

// ---------------------------------------------------------------------------------------------

int AudioDevice::Play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) {
  // An id is used up even when nothing starts. It is then absent from voices_, so IsPlaying
  // answers false and Stop does nothing.
  int id = nextId_;
  nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
  if (!clip || !clip->Valid()) return id;  // plays silence: finished from the start
  // A held one-shot is dropped, not queued for later.
  if (oneShotsHeld_ && !loop) return id;
  // Advance normally prunes; this bounds the map when many plays come between two ticks.
  if (voices_.size() > kPruneAbove) Prune();

  Voice v;
  v.clip = clip;
  v.loop = loop;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.start = now_;
  if (!silent_) {
    // Decoding may read a file, so it is done before the lock is taken and does not stall the
    // audio thread.
    if (!DecodeChunk(*clip, nullptr)) return id;
    int ch = -1;
    {
      Mixer::Lock lock(mixer_->id);
      for (int i = 0; i < kMixerChannels; ++i) {
        Mixer::Channel& c = mixer_->channels[static_cast<size_t>(i)];
        if (c.playing) continue;
        // Adding 0.5 rounds to the nearest step: 0.7 * 128 = 89.6 becomes 90.
        c = Mixer::Channel{clip->pcm_, 0, loop, static_cast<int>(v.volume * kMaxVolume + 0.5f), true};
        ch = i;
        break;
      }
    }
    if (ch < 0) {
      LogError("audio: no free channel for '" + clip->name_ + "'");
      return id;
    }
    channelOwner_[ch] = id;
    v.channel = ch;
  }
  voices_.emplace(id, std::move(v));
  return id;
}

// Silent voices live by the clock: one started at 10 with a length of 2 is over at 12. On a device
// the owner is compared too, because channels are reused: if voice 5 ended on channel 3 and voice
// 9 took it, 5 stays dead while the channel plays.
bool AudioDevice::VoiceAlive(int id, const Voice& v) const {
  if (silent_) return v.loop || now_ - v.start < v.clip->Length();
  return v.channel >= 0 && v.channel < static_cast<int>(channelOwner_.size()) &&
         channelOwner_[v.channel] == id && ChannelPlaying(v.channel);
}

bool AudioDevice::ChannelPlaying(int channel) const {
  Mixer::Lock lock(mixer_->id);
  return mixer_->channels[static_cast<size_t>(channel)].playing;
}

void AudioDevice::Stop(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  // Only a live voice may clear its channel; a finished one could otherwise silence the channel's
  // next owner.
  if (!silent_ && VoiceAlive(voice, it->second)) {
    Mixer::Lock lock(mixer_->id);
    mixer_->channels[static_cast<size_t>(it->second.channel)] = Mixer::Channel{};
    channelOwner_[it->second.channel] = 0;
  }
  voices_.erase(it);
}

bool AudioDevice::IsPlaying(int voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && VoiceAlive(voice, it->second);
}

void AudioDevice::SetVoiceVolume(int voice, float volume) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  it->second.volume = std::clamp(volume, 0.0f, 1.0f);
  if (!silent_ && VoiceAlive(voice, it->second)) {
    Mixer::Lock lock(mixer_->id);
    mixer_->channels[static_cast<size_t>(it->second.channel)].volume =
        static_cast<int>(it->second.volume * kMaxVolume + 0.5f);
  }
}

void AudioDevice::StopAll() {
  if (initialised_ && !silent_ && mixer_) {
    Mixer::Lock lock(mixer_->id);
    mixer_->channels.fill(Mixer::Channel{});
  }
  std::fill(channelOwner_.begin(), channelOwner_.end(), 0);
  voices_.clear();
}

float AudioDevice::VoiceVolume(int voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && VoiceAlive(voice, it->second) ? it->second.volume : 0.0f;
}

std::shared_ptr<AudioClip> AudioDevice::VoiceClip(int voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && VoiceAlive(voice, it->second) ? it->second.clip : nullptr;
}

int AudioDevice::PlayingVoiceCount() const {
  int n = 0;
  for (const auto& [id, v] : voices_) n += VoiceAlive(id, v) ? 1 : 0;
  return n;
}

// A zero or negative step leaves the clock alone but still prunes. On a real device the clock
// plays no part in whether a voice is alive.
void AudioDevice::Advance(double dt) {
  if (dt > 0) now_ += dt;
  Prune();
}

void AudioDevice::Prune() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    // erase returns the following entry, so the walk goes on without using an invalidated
    // iterator.
    it = VoiceAlive(it->first, it->second) ? std::next(it) : voices_.erase(it);
  }
}

}  // namespace pf
