// Audio sources on the silent backend: delays in game time, voices on the real-time clock,
// mute, enable and the clip names the designers write.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

using namespace pf;
namespace fs = std::filesystem;

namespace {

// Each test gets a running engine and two generated clips: beep lasts 0.5 s and tune 2 s, and the
// times passed to Run are chosen around those lengths. The clip folder and the asset folder are
// process-wide settings, so TearDown puts them back for the tests that follow.
class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SettingsStore::Close();
    SetLogToStderr(false);
    InstallAudio(true);
    dir_ = tmp_.path();
    fs::create_directories(dir_ / "sounds");
    fs::create_directories(dir_ / "assets/scenes");
    test::WriteWav(dir_ / "sounds/beep.wav", 0.5);
    test::WriteWav(dir_ / "sounds/tune.wav", 2.0);
    AudioDevice::Instance().SetClipDirectory((dir_ / "sounds").string());
    engine().SetAssetDir((dir_ / "assets").string());
  }
  void TearDown() override {
    Engine::Get().Reset();
    engine().SetAssetDir(PINFISH_ASSET_DIR);
    AudioDevice::Instance().SetClipDirectory("");
    SetLogToStderr(true);
  }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, so a product that lands just under a whole number
    // does not lose one: Run(0.4) is 24 frames.
    int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) engine().Frame(1.0f / 60);
  }
  AudioSource* NewSource(const std::string& clip, bool loop = false) {
    GameObject* o = engine().CreateObject("Speaker");
    auto* s = o->AddComponent<AudioSource>();
    s->SetClip(LoadClip(clip));
    s->loop = loop;
    return s;
  }
  void WriteScene(const std::string& name, const std::string& json) {
    std::ofstream(dir_ / "assets/scenes" / (name + ".json")) << json;
  }
  test::TempDir tmp_{"pinfish-audio"};
  fs::path dir_;
};

TEST_F(AudioSourceTest, DelayedPlayWaitsForGameTimeAndFreezesAtTimeScaleZero) {
  AudioSource* s = NewSource("beep");
  // The delay is 30 frames of game time. The 120 frames at scale 0 count for nothing, the next 24
  // leave it pending, and 12 more pass it, with beep only about 0.1 s into its 0.5 s.
  s->PlayDelayed(0.5f);
  Time().timeScale = 0;
  Run(2.0);
  EXPECT_FALSE(s->isPlaying()) << "a paused game holds the delayed sound back";
  Time().timeScale = 1;
  Run(0.4);
  EXPECT_FALSE(s->isPlaying()) << "a pending delay is not playing yet";
  Run(0.2);
  EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, StopCancelsAPendingDelayedPlay) {
  // The loop makes a failed cancel visible: a single beep started at 0.3 s would be over by 0.8 s,
  // before the check at 1.1 s.
  AudioSource* s = NewSource("beep", true);
  s->PlayDelayed(0.3f);
  Run(0.1);
  s->Stop();
  Run(1.0);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 0);
}

TEST_F(AudioSourceTest, VoicesRunOnRealTimeAndLoopsNeverEnd) {
  AudioSource* once = NewSource("beep");
  AudioSource* looped = NewSource("beep", true);
  once->Play();
  looped->Play();
  Time().timeScale = 0;  // the pause page: sounds still finish
  // Only real time passes here: the end of beep at 0.5 s falls between the checks at 0.4 s and 0.6
  // s.
  Run(0.4);
  EXPECT_TRUE(once->isPlaying());
  Run(0.2);
  EXPECT_FALSE(once->isPlaying());
  Run(3.0);
  EXPECT_TRUE(looped->isPlaying());
}

TEST_F(AudioSourceTest, PlayRestartsAndSetClipCutsOff) {
  AudioSource* s = NewSource("beep");
  s->Play();
  Run(0.4);
  s->Play();  // from the start again
  // 0.8 s have passed since the first Play but 0.4 s since the second, so beep is still heard only
  // if the second call restarted it.
  Run(0.4);
  EXPECT_TRUE(s->isPlaying());
  s->SetClip(LoadClip("tune"));
  EXPECT_FALSE(s->isPlaying()) << "a new clip cuts off the old sound";
  EXPECT_EQ(s->clipName, "tune");
  s->Play();
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 1);
}

TEST_F(AudioSourceTest, MuteSilencesTheVoiceButItKeepsPlaying) {
  auto& dev = AudioDevice::Instance();
  // Ids are handed out in turn: the source's voices come after this silent probe.
  const int probe = dev.Play(nullptr, false, 1);
  AudioSource* s = NewSource("tune", true);
  s->volume = 0.6f;
  s->Play();
  ASSERT_EQ(dev.PlayingVoiceCount(), 1);
  // Takes the first id after the probe that has a clip. -1 means no voice was found, so a voice
  // that was stopped instead of silenced cannot pass for volume 0.
  auto loudness = [&] {
    for (int id = probe + 1; id < probe + 16; ++id)
      if (dev.VoiceClip(id)) return dev.VoiceVolume(id);
    return -1.0f;
  };
  EXPECT_FLOAT_EQ(loudness(), 0.6f);
  s->SetMute(true);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FLOAT_EQ(loudness(), 0.0f);
  s->SetMute(false);
  EXPECT_FLOAT_EQ(loudness(), 0.6f);
  // A source muted before playing starts silent.
  s->SetMute(true);
  s->Play();
  EXPECT_FLOAT_EQ(loudness(), 0.0f);
}

TEST_F(AudioSourceTest, DisabledOrInactiveSourcesStopAndRefuseToPlay) {
  AudioSource* s = NewSource("tune", true);
  s->Play();
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  s->PlayDelayed(0.1f);
  // Half a second outlasts the 0.1 s delay, so a request kept for later would be looping by now.
  Run(0.5);
  EXPECT_FALSE(s->isPlaying());
  s->SetEnabled(true);
  s->Play();
  EXPECT_TRUE(s->isPlaying());

  s->PlayDelayed(0.2f);
  s->gameObject()->SetActive(false);  // switching the object off cancels the pending sound too
  s->gameObject()->SetActive(true);
  // Both the loop that was playing and the pending 0.2 s request must be gone: switching the
  // object back on resumes neither.
  Run(0.5);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 0);
}

TEST_F(AudioSourceTest, DesignerClipNameLoadsLazilyAndBadNamesPlaySilence) {
  WriteScene("Speakers", R"({"objects": [
    {"name": "A", "components": [ {"type": "AudioSource", "clipName": "beep", "playOnAwake": true} ]},
    {"name": "B", "components": [ {"type": "AudioSource", "clipName": "../sounds/beep"} ]},
    {"name": "C", "components": [ {"type": "AudioSource", "clipName": "no_such_clip", "loop": true} ]}
  ]})");
  ASSERT_TRUE(engine().LoadSceneNow("Speakers")) << engine().LastError();
  auto* a = engine().Find("A")->GetComponent<AudioSource>();
  auto* b = engine().Find("B")->GetComponent<AudioSource>();
  auto* c = engine().Find("C")->GetComponent<AudioSource>();
  EXPECT_TRUE(a->isPlaying());
  ASSERT_TRUE(a->clip());
  EXPECT_NEAR(a->clip()->Length(), 0.5, 1e-3);
  // Seen from the sounds folder this name leads back to the real beep.wav, so the silence comes
  // from refusing the name, not from a lacking file.
  b->Play();  // a name is never a path
  c->Play();
  EXPECT_FALSE(b->isPlaying());
  EXPECT_FALSE(c->isPlaying());
}

TEST_F(AudioSourceTest, CopiesStartSilentAndDestroyedSourcesStop) {
  AudioSource* s = NewSource("tune", true);
  s->Play();
  GameObject* copy = engine().Instantiate(s->gameObject());
  auto* cs = copy->GetComponent<AudioSource>();
  EXPECT_FALSE(cs->isPlaying());
  EXPECT_EQ(cs->clip(), s->clip());
  EXPECT_TRUE(cs->loop);
  Destroy(s->gameObject());
  // Destroy takes effect at the end of a frame, so one has to run before the count is checked. s
  // must not be used after it.
  Run(1.0 / 60);
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 0);
}

TEST_F(AudioSourceTest, OneShotsLayerOverTheClipAndStopWithTheSource) {
  AudioSource* s = NewSource("tune");
  s->Play();
  s->PlayOneShot(LoadClip("beep"));
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 2);
  Run(0.6);
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 1) << "the one-shot ends, the clip goes on";
  // Gives Stop two live voices to end; tune still has 1.4 s to go, so it cannot have finished by
  // itself.
  s->PlayOneShot(LoadClip("beep"));
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 0);
}

}  // namespace
