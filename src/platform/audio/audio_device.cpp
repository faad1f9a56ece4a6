#include "platform/audio/audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/core/log.h"

namespace pf {
namespace {

constexpr int kMixerChannels = 32;
constexpr uint64_t kMaxClipBytes = 64ull << 20;  // our longest loop is ~1.3 MB
constexpr size_t kPruneAbove = 256;

uint16_t Le16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
bool Tag(const std::vector<uint8_t>& b, size_t at, const char* tag) {
  return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + static_cast<long>(at));
}

std::string Stem(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  size_t dot = base.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? base : base.substr(0, dot);
}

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

bool ValidName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '-';
  });
}

}  // namespace

WavInfo ParseWav(const std::vector<uint8_t>& b) {
  WavInfo info;
  auto fail = [&](const char* why) {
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
      if (size < 16 || size > avail) return fail("bad fmt chunk");
      info.format = Le16(b, body);
      info.channels = Le16(b, body + 2);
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
  if (info.blockAlign != info.channels * info.bitsPerSample / 8) return fail("inconsistent block size");
  info.frames = dataBytes / static_cast<uint64_t>(info.blockAlign);
  info.ok = true;
  return info;
}

// ---------------------------------------------------------------------------------------------

AudioClip::AudioClip(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path)) {}

AudioClip::~AudioClip() { FreeChunk(); }

void AudioClip::FreeChunk() {
  // Safe while the clip is sounding: the mixer halts every channel using the chunk first.
  if (chunk_) Mix_FreeChunk(chunk_);
  chunk_ = nullptr;
}

// ---------------------------------------------------------------------------------------------

AudioDevice& AudioDevice::Instance() {
  static AudioDevice device;
  return device;
}

AudioDevice::~AudioDevice() { Shutdown(); }

void AudioDevice::Init(bool silent) {
  Shutdown();
  initialised_ = true;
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
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    LogError(std::string("audio: cannot open the audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kMixerChannels);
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
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(),
                               [](const std::weak_ptr<AudioClip>& w) { return w.expired(); }),
                loaded_.end());
  channelOwner_.clear();
  initialised_ = false;
  silent_ = true;
}

bool AudioDevice::DecodeChunk(AudioClip& clip, const std::vector<uint8_t>* bytes) {
  if (silent_ || clip.chunk_) return true;
  SDL_RWops* rw = bytes ? SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))
                        : SDL_RWFromFile(clip.path_.c_str(), "rb");
  Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
  if (!chunk) {
    LogError("audio: mixer cannot decode '" + clip.path_ + "': " + Mix_GetError());
    return false;
  }
  clip.chunk_ = chunk;
  loaded_.erase(std::remove_if(loaded_.begin(), loaded_.end(),
                               [](const std::weak_ptr<AudioClip>& w) { return w.expired(); }),
                loaded_.end());
  loaded_.push_back(clip.weak_from_this());
  return true;
}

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
  if (dir == clipDir_) return;
  clipDir_ = dir;
  byName_.clear();
}

std::shared_ptr<AudioClip> AudioDevice::ClipByName(const std::string& name) {
  auto it = byName_.find(name);
  if (it != byName_.end()) return it->second;
  std::shared_ptr<AudioClip> clip;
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
  int id = nextId_;
  nextId_ = nextId_ == INT32_MAX ? 1 : nextId_ + 1;
  if (!clip || !clip->Valid()) return id;  // plays silence: finished from the start
  if (oneShotsHeld_ && !loop) return id;
  if (voices_.size() > kPruneAbove) Prune();

  Voice v;
  v.clip = clip;
  v.loop = loop;
  v.volume = std::clamp(volume, 0.0f, 1.0f);
  v.start = now_;
  if (!silent_) {
    if (!DecodeChunk(*clip, nullptr)) return id;
    int ch = Mix_PlayChannel(-1, clip->chunk_, loop ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(channelOwner_.size())) {
      if (ch >= 0) Mix_HaltChannel(ch);
      LogError("audio: no free channel for '" + clip->name_ + "'");
      return id;
    }
    Mix_Volume(ch, static_cast<int>(v.volume * MIX_MAX_VOLUME + 0.5f));
    channelOwner_[ch] = id;
    v.channel = ch;
  }
  voices_.emplace(id, std::move(v));
  return id;
}

bool AudioDevice::VoiceAlive(int id, const Voice& v) const {
  if (silent_) return v.loop || now_ - v.start < v.clip->Length();
  return v.channel >= 0 && v.channel < static_cast<int>(channelOwner_.size()) &&
         channelOwner_[v.channel] == id && Mix_Playing(v.channel) != 0;
}

void AudioDevice::Stop(int voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return;
  if (!silent_ && VoiceAlive(voice, it->second)) {
    Mix_HaltChannel(it->second.channel);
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
    Mix_Volume(it->second.channel, static_cast<int>(it->second.volume * MIX_MAX_VOLUME + 0.5f));
  }
}

void AudioDevice::StopAll() {
  if (initialised_ && !silent_) Mix_HaltChannel(-1);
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

void AudioDevice::Advance(double dt) {
  if (dt > 0) now_ += dt;
  Prune();
}

void AudioDevice::Prune() {
  for (auto it = voices_.begin(); it != voices_.end();) {
    it = VoiceAlive(it->first, it->second) ? std::next(it) : voices_.erase(it);
  }
}

}  // namespace pf
