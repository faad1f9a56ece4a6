// The sound manager in a scene laid out like the level scene's, on the silent backend.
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
#include "services/SoundManager.h"
#include "support/TestSupport.h"

using namespace pf;
namespace fs = std::filesystem;

namespace {

// The level scene's sound objects: the manager's Awake runs before its child sources go live.
const char* kScene = R"({"objects": [
  { "name": "SoundManager",
    "children": [
      { "name": "Music", "components": [ { "type": "AudioSource", "loop": true } ] },
      { "name": "Source1", "components": [ { "type": "AudioSource" } ] },
      { "name": "Source2", "components": [ { "type": "AudioSource" } ] },
      { "name": "Source3", "components": [ { "type": "AudioSource" } ] },
      { "name": "Source4", "components": [ { "type": "AudioSource" } ] }
    ],
    "components": [ { "type": "SoundManager",
      "MUSICSOURCE": ["~/Music"], "SORUCE1": "~/Source1", "SOURCE2": "~/Source2",
      "SOURCE3": "~/Source3", "SOURCE4": "~/Source4",
      "bg_music_clip": ["music_game", "music_calm", "music_menu"],
      "source2clips": ["win", "lava_water"],
      "source3clips": ["button_click", "pin_pull", "fish_happy", "fish_very_sad"] } ] }
]})";

// Each test gets a scene and clips of its own in a temporary directory, then steps the engine by
// hand, so every clip's state is checked at a known simulated time. The clip lengths written in
// SetUp matter, since the waits in the tests are chosen against them: 2.0 s for music, 1.0 s for
// win and 0.3 s for the other effects.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    // Drops whatever settings an earlier test stored, so the first load finds no saved switches.
    SettingsStore::Close();
    SetLogToStderr(false);
    InstallAudio(true);
    dir_ = tmp_.path();
    fs::create_directories(dir_ / "sounds");
    fs::create_directories(dir_ / "assets/scenes");
    for (const char* m : {"music_game", "music_calm", "music_menu"}) test::WriteWav(dir_ / "sounds" / (std::string(m) + ".wav"), 2.0);
    test::WriteWav(dir_ / "sounds/win.wav", 1.0);
    for (const char* e : {"lava_water", "button_click", "pin_pull", "fish_happy", "fish_very_sad"})
      test::WriteWav(dir_ / "sounds" / (std::string(e) + ".wav"), 0.3);
    // The file's base name is what Load passes to LoadSceneNow, so the two must change together.
    std::ofstream(dir_ / "assets/scenes/Sound.json") << kScene;
    AudioDevice::Instance().SetClipDirectory((dir_ / "sounds").string());
    engine().SetAssetDir((dir_ / "assets").string());
  }
  // Runs before tmp_ is destroyed and deletes its directory, so the process-wide engine and audio
  // device are pointed away from those paths first.
  void TearDown() override {
    Engine::Get().Reset();
    engine().SetAssetDir(PINFISH_ASSET_DIR);
    AudioDevice::Instance().SetClipDirectory("");
    SetLogToStderr(true);
  }
  void Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame, because a plain cast could lose one when the product
    // lands just under a whole number. For example 2.5 s gives 150 frames and 1.0 / 60 gives
    // exactly 1.
    int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) engine().Frame(1.0f / 60);
  }
  // A second call builds the scene anew, so callers must go on with the pointer returned here and
  // not an earlier one.
  SoundManager* Load() {
    EXPECT_TRUE(engine().LoadSceneNow("Sound")) << engine().LastError();
    EXPECT_NE(SoundManager::obj, nullptr);
    return SoundManager::obj;
  }
  // An unset source, a stopped one and one without a clip all give an empty string, so comparing
  // with a clip name checks in one step that the source is playing and what it plays.
  static std::string Playing(const Ref<AudioSource>& s) {
    AudioSource* a = s.get();
    return a && a->isPlaying() && a->clip() ? a->clip()->Name() : std::string();
  }
  static AudioSource* Music(SoundManager* sm) { return sm->MUSICSOURCE[0].get(); }
  test::TempDir tmp_{"pinfish-sound"};
  fs::path dir_;
};

TEST_F(SoundManagerTest, FirstStartPlaysEverythingAndStoresBothSwitchesOn) {
  ASSERT_FALSE(Settings().HasKey("musicIsOn"));
  SoundManager* sm = Load();
  // The default of -1 tells a key that was never written from a stored 0 or 1.
  EXPECT_EQ(Settings().GetInt("musicIsOn", -1), 1);
  EXPECT_EQ(Settings().GetInt("soundsIsOn", -1), 1);
  Run(2.5);  // past the music clip's length: it loops
  EXPECT_EQ(Playing(sm->MUSICSOURCE[0]), "music_game");
  sm->PlaySource3Clip(1, 0, "");
  EXPECT_EQ(Playing(sm->SOURCE3), "pin_pull");
  sm->PlaySource2Clip(0, 0);
  EXPECT_EQ(Playing(sm->SOURCE2), "win");
}

TEST_F(SoundManagerTest, StoredSwitchesOffSilenceTheSceneFromTheStart) {
  struct Case { int music, sounds; };
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{0, 0}}) {
    SCOPED_TRACE("musicIsOn " + std::to_string(c.music) + " soundsIsOn " + std::to_string(c.sounds));
    // Mutes outlast a scene load, so without a new run the flags set by one case would leak into
    // the next. The switches are stored before Load because the manager takes them up while the
    // scene starts.
    Engine::Get().StartRun();
    SettingsStore::Close();
    Settings().SetInt("musicIsOn", c.music);
    Settings().SetInt("soundsIsOn", c.sounds);
    SoundManager* sm = Load();
    // One frame is enough for the sources to go live after the manager's Awake.
    Run(1.0 / 60);
    EXPECT_EQ(SoundManager::ismutemusic, c.music == 0);
    EXPECT_EQ(SoundManager::ismutesound, c.sounds == 0);
    EXPECT_EQ(Music(sm)->isPlaying(), c.music == 1) << "clip 0 was started and at once switched off";
    EXPECT_EQ(Music(sm)->mute, c.music == 0);
    EXPECT_EQ(Music(sm)->enabled(), c.music == 1);
    sm->PlaySource3Clip(0, 0, "");
    EXPECT_EQ(sm->SOURCE3->isPlaying(), c.sounds == 1);
    // Reading an off switch writes nothing back.
    EXPECT_EQ(Settings().GetInt("musicIsOn", -1), c.music);
    EXPECT_EQ(Settings().GetInt("soundsIsOn", -1), c.sounds);
  }
}

TEST_F(SoundManagerTest, EnableMusicRestartsClipZeroLoopedWhateverWasPlaying) {
  SoundManager* sm = Load();
  sm->PlayBgOf(2, false, 0);  // the complete page's tune, once
  Run(1.5);
  EXPECT_EQ(Playing(sm->MUSICSOURCE[0]), "music_menu");
  sm->EnableMusic();
  EXPECT_EQ(Playing(sm->MUSICSOURCE[0]), "music_game");
  EXPECT_TRUE(Music(sm)->loop);
  // The menu tune began 1.5 s ago, so this brings it to 2.5 s, past its 2.0 s length, while the
  // restarted clip is only 1.0 s in.
  Run(1.0);  // the old tune would have ended by now; the new one started from its beginning
  EXPECT_EQ(Playing(sm->MUSICSOURCE[0]), "music_game");
  // The restarted clip is now 3.0 s in, which a 2.0 s clip reaches only by looping.
  Run(2.0);
  EXPECT_EQ(Playing(sm->MUSICSOURCE[0]), "music_game") << "looped";

  sm->DisableMusic();
  EXPECT_FALSE(Music(sm)->isPlaying());
  sm->PlayBgOf(1, true, 0);  // page changes while music is off play nothing
  sm->StopBgM();
  EXPECT_FALSE(Music(sm)->isPlaying());
  sm->EnableMusic();
  EXPECT_EQ(Playing(sm->MUSICSOURCE[0]), "music_game");
  EXPECT_FALSE(Music(sm)->mute);
}

TEST_F(SoundManagerTest, MutedEffectsAreSilentAndUnmutingDoesNotReplayThem) {
  SoundManager* sm = Load();
  sm->PlaySource2Clip(0, 0.5f);  // a win sound still on its way when the player mutes
  sm->DisableSounds();
  sm->PlaySource3Clip(1, 0, "");  // pin
  sm->PlaySource3Clip(0, 0, "");  // button
  sm->PlaySource2Clip(0, 0);      // win
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 1) << "only the music";
  sm->EnableSounds();
  // The delayed win was due at 0.5 s and lasts 1.0 s, so had it survived the mute it would still
  // be sounding now and the SOURCE2 check would catch it.
  Run(1.0);
  EXPECT_FALSE(sm->SOURCE2->isPlaying());
  EXPECT_FALSE(sm->SOURCE3->isPlaying());
  EXPECT_EQ(AudioDevice::Instance().PlayingVoiceCount(), 1);
  sm->PlaySource3Clip(1, 0, "");
  EXPECT_EQ(Playing(sm->SOURCE3), "pin_pull");
}

TEST_F(SoundManagerTest, LavaWaterWaitsWhileSource2IsPlaying) {
  SoundManager* sm = Load();
  // The caller's rule: lava meeting water sounds only on a silent SOURCE2.
  auto lavaMeetsWater = [&] { if (!sm->IsSource2Playing()) sm->PlaySource2Clip(1, 0); };
  sm->PlaySource2Clip(0, 0);
  // Halfway through the 1.0 s win clip. The later 0.6 s brings the total to 1.1 s, just past its
  // end, so the same call then gets through.
  Run(0.5);
  lavaMeetsWater();
  EXPECT_EQ(Playing(sm->SOURCE2), "win") << "the win sound is not cut off";
  Run(0.6);
  EXPECT_FALSE(sm->IsSource2Playing());
  lavaMeetsWater();
  EXPECT_EQ(Playing(sm->SOURCE2), "lava_water");
  sm->StopSource2();
  EXPECT_FALSE(sm->IsSource2Playing());
}

TEST_F(SoundManagerTest, BadClipIndexesPlayNothingAndLeaveTheSourceAlone) {
  SoundManager* sm = Load();
  sm->PlaySource3Clip(1, 0, "");
  // The indexes cover below the range, the first one past the four source3clips, and far beyond.
  // All three also lie outside the three music clips. No frames run in the loop, so the 0.3 s pin
  // clip cannot end by itself and hide a wrong stop.
  for (int bad : {-1, 4, 100}) {
    sm->PlaySource3Clip(bad, 0, "");
    EXPECT_EQ(Playing(sm->SOURCE3), "pin_pull") << bad;
    sm->PlayBgOf(bad, true, 0);
    EXPECT_EQ(Playing(sm->MUSICSOURCE[0]), "music_game") << bad;
  }
}

TEST_F(SoundManagerTest, MutesOfTheRunSurviveASceneReloadWithoutTouchingTheStore) {
  SoundManager* sm = Load();
  sm->DisableMusic();  // the in-game sound button
  sm->DisableSounds();
  // No StartRun comes between the two loads, so the static mute flags carry over and win over the
  // stored switches, which still say on.
  sm = Load();
  Run(1.0 / 60);
  EXPECT_FALSE(Music(sm)->isPlaying());
  sm->PlaySource2Clip(0, 0);
  EXPECT_FALSE(sm->IsSource2Playing());
  // Both values are the 1 that the first load stored; the Disable calls changed the run's state
  // and not the saved choice.
  EXPECT_EQ(Settings().GetInt("musicIsOn", -1), 1);
  EXPECT_EQ(Settings().GetInt("soundsIsOn", -1), 1);
}

}  // namespace
