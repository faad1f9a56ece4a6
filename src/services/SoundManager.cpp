/*
 * Plays background music on the first music source and effects on the second and third effect
 * sources, each request naming a clip by its index in a list. Two static flags, which outlive a
 * scene's instance, gate the play and stop requests, while the Enable and Disable pairs change
 * both the flags and the sources themselves. Awake publishes the instance through obj, asks for
 * the default music and then applies the stored switches; OnDestroy withdraws the instance.
 */
#include "services/SoundManager.h"

#include "platform/audio/audio.h"
#include "platform/core/run_state.h"
#include "platform/store/settings.h"

using namespace pf;

bool SoundManager::ismutemusic = false;
bool SoundManager::ismutesound = false;
SoundManager* SoundManager::obj = nullptr;
static RunStatic r1(SoundManager::obj);

PF_REGISTER_COMPONENT(SoundManager) {
  t.Field("MUSICSOURCE", &SoundManager::MUSICSOURCE);
  t.Field("SORUCE1", &SoundManager::SORUCE1);
  t.Field("SOURCE2", &SoundManager::SOURCE2);
  t.Field("SOURCE3", &SoundManager::SOURCE3);
  t.Field("SOURCE4", &SoundManager::SOURCE4);
  t.Field("bg_music_clip", &SoundManager::bg_music_clip);
  t.Field("source1clips", &SoundManager::source1clips);
  t.Field("source2clips", &SoundManager::source2clips);
  t.Field("source3clips", &SoundManager::source3clips);
  t.Field("source4clips", &SoundManager::source4clips);
  t.Field("PlayMusicDefault", &SoundManager::PlayMusicDefault);
  t.Field("PlayMusicLoop", &SoundManager::PlayMusicLoop);
  t.Field("bgMusicDelay", &SoundManager::bgMusicDelay);
  t.Op("EnableMusic", &SoundManager::EnableMusic);
  t.Op("DisableMusic", &SoundManager::DisableMusic);
  t.Op("EnableSounds", &SoundManager::EnableSounds);
  t.Op("DisableSounds", &SoundManager::DisableSounds);
  t.Op("StopBgM", &SoundManager::StopBgM);
  t.Op("StopSource2", &SoundManager::StopSource2);
}
static RunStatic s1("SoundManager.ismutemusic", SoundManager::ismutemusic);
static RunStatic s2("SoundManager.ismutesound", SoundManager::ismutesound);

// Reads the stored switches only to turn things off: a mute chosen earlier in this run (the
// static flags) stays in force in the next scene.
void SoundManager::Awake() {
  obj = this;
  // Comes before the stored switch is read: with musicIsOn at 0 the first scene asks for the music
  // and DisableMusic then disables and mutes the sources. Once the flag is set, PlayBgOf returns
  // early instead.
  if (PlayMusicDefault) PlayBgM(PlayMusicLoop, bgMusicDelay);
  // A missing key counts as 1 and is written back; a value other than 1 counts as off.
  if (Settings().GetInt("musicIsOn", 1) == 1) Settings().SetInt("musicIsOn", 1);
  else DisableMusic();
  if (Settings().GetInt("soundsIsOn", 1) == 1) Settings().SetInt("soundsIsOn", 1);
  else DisableSounds();
}

void SoundManager::OnDestroy() {
  // If another manager has run Awake since, obj already names that one and has to stay.
  if (obj == this) obj = nullptr;
}

void SoundManager::PlayBgM(bool sloop, float _delay) { PlayBgOf(0, sloop, _delay); }

void SoundManager::PlayBgOf(int clipIndex, bool needLoop, float _delay) {
  if (ismutemusic || MUSICSOURCE.empty()) return;
  AudioSource* src = MUSICSOURCE[0].get();
  // An unset source or an index outside the list leaves the source as it was: with two clips, 0
  // and 1 play, while -1 and 2 return here.
  if (!src || clipIndex < 0 || clipIndex >= static_cast<int>(bg_music_clip.size())) return;
  src->SetClip(LoadClip(bg_music_clip[static_cast<size_t>(clipIndex)]));
  src->loop = needLoop;
  src->PlayDelayed(_delay);
}

void SoundManager::StopBgM() {
  if (ismutemusic || MUSICSOURCE.empty()) return;
  if (AudioSource* src = MUSICSOURCE[0].get()) src->Stop();
}

// An effect request: nothing while effects are muted or for an index outside the list.
static void PlayOn(AudioSource* src, const std::vector<std::string>& clips, int i, float delay) {
  if (SoundManager::ismutesound || !src || i < 0 || i >= static_cast<int>(clips.size())) return;
  src->SetClip(LoadClip(clips[static_cast<size_t>(i)]));
  src->PlayDelayed(delay);
}

void SoundManager::PlaySource2Clip(int clipindex, float delayy) { PlayOn(SOURCE2.get(), source2clips, clipindex, delayy); }
void SoundManager::PlaySource3Clip(int clipindex, float delayy, std::string) {
  PlayOn(SOURCE3.get(), source3clips, clipindex, delayy);
}

bool SoundManager::IsSource2Playing() const {
  AudioSource* s = SOURCE2.get();
  // An unset source counts as not playing.
  return s && s->isPlaying();
}

void SoundManager::StopSource2() {
  if (ismutesound) return;
  if (AudioSource* s = SOURCE2.get()) s->Stop();
}

void SoundManager::EnableMusic() {
  for (auto& r : MUSICSOURCE)
    if (AudioSource* s = r.get()) { s->SetEnabled(true); s->SetMute(false); }
  // Has to be cleared before PlayBgM, which returns at once while the flag is set. The music
  // restarts with clip 0, looping and without delay, whatever PlayMusicLoop and bgMusicDelay hold.
  ismutemusic = false;
  PlayBgM(true, 0);
}

void SoundManager::DisableMusic() {
  // Only the run's flag and the sources change here; the stored musicIsOn key is left as it is.
  ismutemusic = true;
  for (auto& r : MUSICSOURCE)
    if (AudioSource* s = r.get()) { s->SetEnabled(false); s->SetMute(true); }
}

void SoundManager::EnableSounds() {
  ismutesound = false;
  // Unset sources are skipped. Unlike EnableMusic, this asks for no clip, so the next effect
  // request is the first to play one.
  for (AudioSource* s : {SORUCE1.get(), SOURCE2.get(), SOURCE3.get(), SOURCE4.get()})
    if (s) { s->SetEnabled(true); s->SetMute(false); }
}

void SoundManager::DisableSounds() {
  ismutesound = true;
  for (AudioSource* s : {SORUCE1.get(), SOURCE2.get(), SOURCE3.get(), SOURCE4.get()})
    if (s) { s->SetEnabled(false); s->SetMute(true); }
}
