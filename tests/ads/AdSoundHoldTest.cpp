// The scene's sounds while an advert has the screen: a playing tune goes silent and comes back
// at its own loudness; a source the player muted stays muted after the advert; a source that
// starts under the advert (a scene loaded meanwhile) is held too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ads/AdSoundHold.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

using namespace pf;
namespace fs = std::filesystem;

namespace {

class AdSoundHoldTest : public test::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    InstallAudio(true);
    fs::create_directories(tmp_.path() / "sounds");
    test::WriteWav(tmp_.path() / "sounds/tune.wav", 2.0);
    AudioDevice::Instance().SetClipDirectory((tmp_.path() / "sounds").string());
    probe_ = AudioDevice::Instance().Play(nullptr, false, 1);  // the voices of this test come after it
  }
  void TearDown() override {
    AudioDevice::Instance().SetClipDirectory("");
    SceneTest::TearDown();
  }
  AudioSource* Tune(float volume) {
    auto* s = engine().CreateObject("Speaker")->AddComponent<AudioSource>();
    s->SetClip(LoadClip("tune"));
    s->loop = true;
    s->volume = volume;
    s->Play();
    return s;
  }
  // The loudness of the n-th voice started in this test.
  float Loudness(int n) const { return AudioDevice::Instance().VoiceVolume(probe_ + n); }

  test::TempDir tmp_{"pinfish-adsound"};
  int probe_ = 0;
};

TEST_F(AdSoundHoldTest, AnAdvertSilencesTheSceneAndGivesItBackAsItWas) {
  auto* hold = engine().CreateObject("AdController")->AddComponent<AdSoundHold>();
  AudioSource* music = Tune(0.6f);
  AudioSource* muted = Tune(0.8f);
  muted->SetMute(true);  // the player's setting
  ASSERT_FLOAT_EQ(Loudness(1), 0.6f);

  hold->Hold();
  hold->Hold();  // a second advert event: still one hold
  EXPECT_TRUE(hold->Held());
  EXPECT_FLOAT_EQ(Loudness(1), 0.0f);
  EXPECT_TRUE(music->isPlaying()) << "held, not stopped: it goes on where it is";
  AudioSource* later = Tune(0.5f);  // starts under the advert
  Run(0.05);
  EXPECT_FLOAT_EQ(Loudness(3), 0.0f);

  hold->Release();
  EXPECT_FALSE(hold->Held());
  EXPECT_FLOAT_EQ(Loudness(1), 0.6f);
  EXPECT_FLOAT_EQ(Loudness(3), 0.5f);
  EXPECT_TRUE(muted->mute) << "the player's mute is the player's";
  EXPECT_FLOAT_EQ(Loudness(2), 0.0f);
  EXPECT_FALSE(later->mute);
}

}  // namespace
