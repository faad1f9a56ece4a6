/*
 * Tests the audio device from the bottom up: WAV headers, clip loading, silent voices, the SDL
 * backend and the generated sounds. Most of the WAV input is built in memory by MakeWav from a
 * WavSpec, then either parsed directly or written to a temporary directory and loaded through the
 * device. The fixture opens the one shared device in silent mode, where time passes when a test
 * calls Advance, so playback lengths can be checked exactly and without waiting. The mixer test
 * reopens the device on SDL's dummy driver and waits in real time instead. The last tests need the
 * generated clips or the program that makes them and skip when no path to these is configured.
 */
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/core/log.h"
#include "support/TestSupport.h"

// The process environment is declared by hand because POSIX leaves that to the program; RunSynth
// passes it on so the child inherits the same variables.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The environment variable wins over the path compiled in, so a built test can be pointed at
// another set of sounds. With neither present the result is empty, which callers take as a reason
// to skip.
std::string GeneratedSounds() {
  if (const char* env = std::getenv("PINFISH_GENERATED_DIR")) return std::string(env) + "/sounds";
#ifdef PINFISH_GENERATED_DIR
  return std::string(PINFISH_GENERATED_DIR) + "/sounds";
#else
  return {};
#endif
}

// Looks the program up in the same order as GeneratedSounds: environment first, then the
// compiled-in path, then empty for a skip.
std::string SynthBinary() {
  if (const char* env = std::getenv("PINFISH_SYNTH")) return env;
#ifdef PINFISH_SYNTH
  return PINFISH_SYNTH;
#else
  return {};
#endif
}

// A file that can't be opened gives an empty vector, not an error, so a caller comparing two files
// has to rule out that both are missing.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// WAV fields are little-endian; writing them byte by byte, low byte first, keeps the result
// independent of the host's byte order.
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(v & 0xff);
  b.push_back(v >> 8);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xff);
}
void PutTag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
}

// Describes one WAV file, well formed or deliberately broken. The defaults make a valid mono
// 16-bit PCM file at 44.1 kHz with no frames, so a test sets just the fields it is about.
struct WavSpec {
  uint16_t format = 1;
  uint16_t channels = 1;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  int blockAlignDelta = 0;      // corrupts the block size
  // Counts frames, not samples or bytes: 4410 stereo 8-bit frames take 4410 * 2 * 1 = 8820 bytes
  // of data.
  uint32_t frames = 0;
  uint32_t declaredData = 0;    // 0: the real size
  uint32_t cutData = 0;         // bytes of data left off the end of the file
  bool extensible = false;
  bool junkFirst = false;       // an odd-sized chunk before fmt, with its pad byte
  bool withFmt = true;
  bool withData = true;
};

// Writes the chunks in file order and fills in the RIFF size last, when the total is known. The
// header fields are taken from the spec without checks, so contradictory specs produce the
// contradictory files the parser has to refuse.
std::vector<uint8_t> MakeWav(const WavSpec& s) {
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, 0);  // patched below
  PutTag(b, "WAVE");
  if (s.junkFirst) {
    PutTag(b, "LIST");
    // The chunk declares 3 bytes but 4 are written, since RIFF chunks start on even offsets. A
    // parser that steps by the declared size alone would land on the pad byte and miss the fmt
    // chunk.
    Put32(b, 3);
    for (uint8_t c : {'a', 'b', 'c', '\0'}) b.push_back(c);
  }
  // The delta changes the block size in the header, not the amount of data written below. Mono
  // 16-bit with a delta of 2 claims 4 bytes a frame where the format needs 2.
  const uint16_t align = static_cast<uint16_t>(s.channels * s.bits / 8 + s.blockAlignDelta);
  if (s.withFmt) {
    PutTag(b, "fmt ");
    // The extensible form is 40 bytes: the 16 basic ones, 2 for the extension's length, and the 22
    // it announces (2 for valid bits, 4 for the channel mask, 16 for the GUID).
    Put32(b, s.extensible ? 40 : 16);
    Put16(b, s.extensible ? 0xFFFE : s.format);
    Put16(b, s.channels);
    Put32(b, s.rate);
    Put32(b, s.rate * align);
    Put16(b, align);
    Put16(b, s.bits);
    if (s.extensible) {
      Put16(b, 22);
      Put16(b, s.bits);
      Put32(b, 0);
      Put16(b, s.format);  // sub-format GUID starts with the real tag
      for (int i = 0; i < 14; ++i) b.push_back(0);
    }
  }
  if (s.withData) {
    // Integer division makes 4-bit mono come to 0 bytes a frame, so the ADPCM specs have an empty
    // data chunk and must be refused by their format tag.
    const uint32_t bytes = s.frames * static_cast<uint32_t>(s.channels * s.bits / 8);
    PutTag(b, "data");
    Put32(b, s.declaredData ? s.declaredData : bytes);
    // The declared size above ignores cutData, which is what makes the file look truncated.
    // cutData must not exceed bytes, as the subtraction is unsigned and would wrap to a huge
    // count.
    for (uint32_t i = 0; i < bytes - s.cutData; ++i) b.push_back(static_cast<uint8_t>(i * 7));
  }
  // The RIFF size leaves out the 8 bytes of the tag and the size field itself; it goes over the
  // zero placeholder at offsets 4 to 7.
  const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  for (int i = 0; i < 4; ++i) b[4 + i] = (riff >> (8 * i)) & 0xff;
  return b;
}

// The device is a singleton shared by the whole process, so each test starts it anew in silent
// mode and shuts it down afterwards. Tests that need the real backend call Init again themselves.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pf::SetLogToStderr(false);
    // Several tests search the history for "error: ", so messages left by an earlier test must not
    // be in it.
    pf::ClearLogHistory();
    dir_ = tmp_.path();
    dev().Init(true);
  }
  void TearDown() override {
    dev().Shutdown();
    dev().SetClipDirectory("");
    pf::SetLogToStderr(true);
  }
  static pf::AudioDevice& dev() { return pf::AudioDevice::Instance(); }

  // A mono 16-bit clip of exactly `frames` frames at 44.1 kHz.
  std::shared_ptr<pf::AudioClip> ClipOfFrames(const std::string& name, uint32_t frames) {
    // Goes through a real file so that the loader and the header parser are both exercised; the
    // file's stem becomes the clip's name. At 44.1 kHz, 22050 frames make 0.5 s and 4410 make 0.1
    // s.
    WavSpec s;
    s.frames = frames;
    fs::path p = dir_ / (name + ".wav");
    WriteBytes(p, MakeWav(s));
    return dev().LoadClip(p.string());
  }

  pf::test::TempDir tmp_{"pinfish-audio"};
  fs::path dir_;
};

// ---------------------------------------------------------------------------------------------
// Header decoding

struct ParseCase {
  const char* what;
  WavSpec wav;
  bool ok;
  // Refused files are expected to report 0 frames, so this is compared whether or not ok is set.
  uint64_t frames;
  const char* error;  // part of the reason, when !ok
};

TEST(ParseWav, HeadersGiveLengthOrReason) {
  // Starts from a valid file of 4410 frames and lets the case alter it, so each case differs from
  // a good file by its own change alone.
  auto wav = [](auto f) {
    WavSpec s;
    s.frames = 4410;
    f(s);
    return s;
  };
  // In the truncated case 4410 * 2 = 8820 bytes lose 301, leaving 8519; that is 4259 whole frames
  // and a stray byte, or 4410 - 151. The streamed case declares 0xFFFFFFFF, so its length has to
  // come from the bytes actually present.
  const ParseCase cases[] = {
      {"pcm16 mono", wav([](WavSpec&) {}), true, 4410, ""},
      {"pcm8 stereo", wav([](WavSpec& s) { s.channels = 2; s.bits = 8; }), true, 4410, ""},
      {"float32 extensible 48k", wav([](WavSpec& s) { s.format = 3; s.bits = 32; s.extensible = true; s.rate = 48000; }), true, 4410, ""},
      {"odd chunk before fmt", wav([](WavSpec& s) { s.junkFirst = true; }), true, 4410, ""},
      {"truncated data keeps whole frames", wav([](WavSpec& s) { s.cutData = 301; }), true, 4410 - 151, ""},
      {"streamed data size", wav([](WavSpec& s) { s.declaredData = 0xFFFFFFFFu; }), true, 4410, ""},
      {"no samples", wav([](WavSpec& s) { s.frames = 0; }), true, 0, ""},
      {"adpcm", wav([](WavSpec& s) { s.format = 2; s.bits = 4; }), false, 0, "format"},
      {"pcm 12 bit", wav([](WavSpec& s) { s.bits = 12; }), false, 0, "format"},
      {"block size lies", wav([](WavSpec& s) { s.blockAlignDelta = 2; }), false, 0, "block"},
      {"zero channels", wav([](WavSpec& s) { s.channels = 0; }), false, 0, "channel"},
      {"absurd rate", wav([](WavSpec& s) { s.rate = 5; }), false, 0, "rate"},
      {"no fmt", wav([](WavSpec& s) { s.withFmt = false; }), false, 0, "fmt"},
      {"no data", wav([](WavSpec& s) { s.withData = false; }), false, 0, "data"},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.what);
    pf::WavInfo info = pf::ParseWav(MakeWav(c.wav));
    EXPECT_EQ(info.ok, c.ok) << info.error;
    EXPECT_EQ(info.frames, c.frames);
    if (!c.ok) {
      EXPECT_NE(info.error.find(c.error), std::string::npos) << info.error;
    }
  }
}

// Each input must be refused with a reason and a length of zero. In the last one the chunk's
// contents start at offset 20, and 20 + 0xFFFFFFFF is 19 in 32-bit arithmetic, which would send
// the cursor backwards.
TEST(ParseWav, GarbageIsRefused) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      {'R', 'I', 'F', 'F'},
      {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '},
      // fmt chunk claims more bytes than the file has
      {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 200, 0, 0, 0, 1, 0},
      // a chunk size near 4 GiB must not wrap the cursor
      {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'J', 'U', 'N', 'K', 0xff, 0xff, 0xff, 0xff},
  };
  for (size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    pf::WavInfo info = pf::ParseWav(inputs[i]);
    EXPECT_FALSE(info.ok);
    EXPECT_FALSE(info.error.empty());
    EXPECT_EQ(info.Seconds(), 0.0);
  }
}

// ---------------------------------------------------------------------------------------------
// Loading

TEST_F(AudioDeviceTest, LengthComesFromTheHeader) {
  auto clip = ClipOfFrames("half", 22050);
  EXPECT_EQ(clip->Name(), "half");
  EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
  EXPECT_EQ(clip->SampleRate(), 44100);
  EXPECT_EQ(clip->Channels(), 1);
}

// A bad file must still yield a usable clip object, so callers can play it without a null check
// and hear nothing. The reason goes to the log with the file's path.
TEST_F(AudioDeviceTest, UndecodableFilesGiveSilentClipsAndAnError) {
  const fs::path text = dir_ / "notes.wav";
  WriteBytes(text, {'h', 'e', 'l', 'l', 'o'});
  WavSpec adpcm;
  adpcm.format = 2;
  adpcm.bits = 4;
  adpcm.frames = 100;
  const fs::path odd = dir_ / "adpcm.wav";
  WriteBytes(odd, MakeWav(adpcm));
  // A header with no samples is accepted by ParseWav, yet the loader has to treat the clip as
  // invalid and report it.
  WavSpec empty;
  const fs::path none = dir_ / "empty.wav";
  WriteBytes(none, MakeWav(empty));

  // The cases are, in order: not a WAV at all, an unsupported format, no samples, no such file,
  // and a directory in place of a file.
  for (const fs::path& p : {text, odd, none, dir_ / "missing.wav", dir_}) {
    SCOPED_TRACE(p.string());
    pf::ClearLogHistory();
    auto clip = dev().LoadClip(p.string());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Length(), 0.0);
    EXPECT_FALSE(clip->Valid());
    const std::string& log = pf::LogHistory();
    EXPECT_NE(log.find("error: "), std::string::npos) << log;
    EXPECT_NE(log.find(p.string()), std::string::npos) << log;
    // plays silence, looped or not
    EXPECT_FALSE(dev().IsPlaying(dev().Play(clip, false, 1)));
    // Looping matters here: a zero-length loop has no end to reach, so it must never become a
    // playing voice.
    EXPECT_FALSE(dev().IsPlaying(dev().Play(clip, true, 1)));
  }
  EXPECT_FALSE(dev().IsPlaying(dev().Play(nullptr, true, 1)));
  EXPECT_EQ(dev().PlayingVoiceCount(), 0);
}

TEST_F(AudioDeviceTest, ClipByNameLoadsOnceAndRefusesPaths) {
  const uint32_t frames = 4410;
  // This clip sits one level above the clip directory set below, so "../pin_pull" names a file
  // that does exist and must be refused for being a path.
  ClipOfFrames("pin_pull", frames);
  fs::create_directories(dir_ / "sub");
  WavSpec s;
  s.frames = frames;
  WriteBytes(dir_ / "sub" / "inner.wav", MakeWav(s));
  dev().SetClipDirectory((dir_ / "sub").string());

  auto inner = dev().ClipByName("inner");
  EXPECT_DOUBLE_EQ(inner->Length(), 0.1);
  EXPECT_EQ(inner->Name(), "inner");
  // Comparing pointers shows that the second request returns the clip already loaded.
  EXPECT_EQ(dev().ClipByName("inner"), inner);

  for (const char* bad : {"../pin_pull", "..", "", "sub/inner", "/etc/passwd", "inner.wav", "a\\b"}) {
    SCOPED_TRACE(bad);
    pf::ClearLogHistory();
    auto clip = dev().ClipByName(bad);
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->Valid());
    EXPECT_NE(pf::LogHistory().find("error: "), std::string::npos);
  }

  pf::ClearLogHistory();
  auto missing = dev().ClipByName("nope");
  EXPECT_FALSE(missing->Valid());
  // A failed lookup is remembered too, so asking for a missing clip each frame doesn't fill the
  // log.
  EXPECT_EQ(dev().ClipByName("nope"), missing);
  const std::string& log = pf::LogHistory();
  // First and last match at the same position means there is no second report.
  EXPECT_EQ(log.find("error: "), log.rfind("error: ")) << "one report per missing clip: " << log;

  // a new directory is a new set of clips
  dev().SetClipDirectory(dir_.string());
  EXPECT_TRUE(dev().ClipByName("pin_pull")->Valid());
  EXPECT_FALSE(dev().ClipByName("inner")->Valid());
}

// ---------------------------------------------------------------------------------------------
// Silent backend: voices on the injected clock

TEST_F(AudioDeviceTest, SilentVoicesPlayForTheirLength) {
  // On the injected clock a runs from 0 to 0.5, b from 0.3 to 0.8 and c from 0.3 to 0.4. The
  // checks fall between these ends, clear of rounding at the boundaries.
  auto half = ClipOfFrames("half", 22050);      // 0.5 s
  auto tenth = ClipOfFrames("tenth", 4410);     // 0.1 s
  const int a = dev().Play(half, false, 1);
  EXPECT_TRUE(dev().IsPlaying(a));
  dev().Advance(0.3);
  const int b = dev().Play(half, false, 1);     // runs 0.3 .. 0.8
  const int c = dev().Play(tenth, false, 0.5f);
  EXPECT_NE(a, b);
  EXPECT_EQ(dev().PlayingVoiceCount(), 3);
  EXPECT_EQ(dev().VoiceClip(c), tenth);
  dev().Advance(0.15);                          // 0.45
  EXPECT_TRUE(dev().IsPlaying(a));
  EXPECT_TRUE(dev().IsPlaying(b));
  EXPECT_FALSE(dev().IsPlaying(c));
  dev().Advance(0.1);                           // 0.55
  EXPECT_FALSE(dev().IsPlaying(a));
  EXPECT_TRUE(dev().IsPlaying(b));
  dev().Advance(0.3);                           // 0.85
  EXPECT_FALSE(dev().IsPlaying(b));
  EXPECT_EQ(dev().PlayingVoiceCount(), 0);
  // A finished voice lets go of its clip as well as no longer counting as playing.
  EXPECT_EQ(dev().VoiceClip(b), nullptr);

  // a frame-by-frame run ends on the same frame every time
  auto odd = ClipOfFrames("odd", 22000);        // 0.4989 s: 30 frames at 60 fps
  // 22000 / 44100 is 0.4989 s; 29 frames reach 0.4833 and 30 reach 0.5, so the voice ends on frame
  // 30. The limit of 1000 turns a voice that never ends into a failure instead of a hang.
  const int d = dev().Play(odd, false, 1);
  int frames = 0;
  while (dev().IsPlaying(d) && frames < 1000) {
    dev().Advance(1.0 / 60.0);
    ++frames;
  }
  EXPECT_EQ(frames, 30);
  // stopped early, and stale ids stay dead
  const int e = dev().Play(half, false, 1);
  dev().Stop(e);
  EXPECT_FALSE(dev().IsPlaying(e));
  // Stopping a voice twice, or stopping id 0, must have no effect. Ids grow and aren't handed out
  // again, so a kept id can't come to mean a newer voice.
  dev().Stop(e);
  dev().Stop(0);
  EXPECT_FALSE(dev().IsPlaying(0));
  EXPECT_GT(dev().Play(half, false, 1), e);
}

TEST_F(AudioDeviceTest, LoopsPlayUntilStopped) {
  auto tenth = ClipOfFrames("tenth", 4410);
  const int music = dev().Play(tenth, true, 0.8f);
  const int other = dev().Play(tenth, true, 1);
  // 6000 frames are 100 s, a thousand times round the 0.1 s clip.
  for (int i = 0; i < 6000; ++i) dev().Advance(1.0 / 60.0);
  EXPECT_TRUE(dev().IsPlaying(music));
  EXPECT_FLOAT_EQ(dev().VoiceVolume(music), 0.8f);
  dev().Stop(music);
  EXPECT_FALSE(dev().IsPlaying(music));
  EXPECT_TRUE(dev().IsPlaying(other));
  dev().StopAll();
  EXPECT_FALSE(dev().IsPlaying(other));
  EXPECT_EQ(dev().PlayingVoiceCount(), 0);
}

TEST_F(AudioDeviceTest, VolumeIsClampedAndForgottenWhenDone) {
  auto tenth = ClipOfFrames("tenth", 4410);
  const int v = dev().Play(tenth, false, 3.0f);
  EXPECT_FLOAT_EQ(dev().VoiceVolume(v), 1.0f);
  dev().SetVoiceVolume(v, -1.0f);
  EXPECT_FLOAT_EQ(dev().VoiceVolume(v), 0.0f);
  dev().SetVoiceVolume(v, 0.25f);
  EXPECT_FLOAT_EQ(dev().VoiceVolume(v), 0.25f);
  EXPECT_TRUE(dev().IsPlaying(v));  // a quiet voice still plays
  dev().Advance(0.2);
  // The 0.1 s voice ended during the advance, so this must not bring its volume back; a finished
  // voice reads as 0.
  dev().SetVoiceVolume(v, 1.0f);
  EXPECT_FLOAT_EQ(dev().VoiceVolume(v), 0.0f);
}

TEST_F(AudioDeviceTest, InitStartsAFreshTimeline) {
  auto tenth = ClipOfFrames("tenth", 4410);
  const int v = dev().Play(tenth, true, 1);
  dev().Advance(5);
  dev().Init(true);
  EXPECT_FALSE(dev().IsPlaying(v));
  EXPECT_EQ(dev().Now(), 0.0);
  // The clock doesn't run backwards: a negative step leaves it at 0.
  dev().Advance(-1);
  EXPECT_EQ(dev().Now(), 0.0);
  EXPECT_TRUE(tenth->Valid());  // clips survive a re-init
}

// ---------------------------------------------------------------------------------------------
// Real backend (SDL's dummy driver needs no sound card)

TEST_F(AudioDeviceTest, MixerVoicesPlayAndStop) {
  // SDL reads the driver's name when audio is opened, so the variable has to be set before
  // Init(false).
  pf::test::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  auto loaded = ClipOfFrames("tenth", 4410);  // loaded while silent: decoded on first play
  dev().Init(false);
  ASSERT_FALSE(dev().IsSilent()) << pf::LogHistory();
  auto click = ClipOfFrames("click", 441);    // 10 ms
  const int loop = dev().Play(loaded, true, 0.5f);
  const int shot = dev().Play(click, false, 1);
  EXPECT_TRUE(dev().IsPlaying(loop));
  // the one-shot ends on its own as the device consumes it
  for (int i = 0; i < 500 && dev().IsPlaying(shot); ++i) {
    // The mixer consumes audio in real time, so Advance is no help here. The loop allows up to 5 s
    // for a 10 ms clip, leaving room for a slow machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(dev().IsPlaying(shot));
  EXPECT_TRUE(dev().IsPlaying(loop));
  EXPECT_FLOAT_EQ(dev().VoiceVolume(loop), 0.5f);
  dev().Stop(loop);
  EXPECT_FALSE(dev().IsPlaying(loop));
  // after a re-open the clips are decoded again for the new device
  dev().Init(false);
  ASSERT_FALSE(dev().IsSilent());
  const int again = dev().Play(loaded, true, 1);
  EXPECT_TRUE(dev().IsPlaying(again));
  dev().StopAll();
  EXPECT_FALSE(dev().IsPlaying(again));
}

// Failing to open a device must not stop the game: Init reports an error and carries on in silent
// mode, where voices still last their length on the injected clock.
TEST_F(AudioDeviceTest, NoDeviceFallsBackToSilent) {
  pf::test::ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  pf::ClearLogHistory();
  dev().Init(false);
  EXPECT_TRUE(dev().IsInitialised());
  EXPECT_TRUE(dev().IsSilent());
  EXPECT_NE(pf::LogHistory().find("error: "), std::string::npos);
  auto tenth = ClipOfFrames("tenth", 4410);
  const int v = dev().Play(tenth, false, 1);
  EXPECT_TRUE(dev().IsPlaying(v));
  dev().Advance(0.2);
  EXPECT_FALSE(dev().IsPlaying(v));
}

// ---------------------------------------------------------------------------------------------
// The game's generated clips

struct ClipExpect {
  const char* name;
  // Bounds on the length, both inclusive. They are wide enough for a sound to be retuned but catch
  // one that is cut short or runs on.
  double minSeconds, maxSeconds;
  // Loops get the extra checks at their seam in GeneratedClipsAreSane.
  bool loop;
};

const ClipExpect kClips[] = {
    {"pin_pull", 0.15, 0.8, false},     {"win", 0.6, 2.5, false},
    {"lava_water", 0.4, 2.0, false},    {"button_click", 0.02, 0.2, false},
    {"fish_happy", 0.2, 1.2, false},    {"fish_very_sad", 0.5, 2.5, false},
    {"star", 0.2, 1.5, false},          {"coin", 0.15, 0.8, false},
    {"music_menu", 8, 16, true},        {"music_game", 8, 16, true},
    {"music_calm", 8, 16, true},
};

// Decodes the file independently of the device, for mono 16-bit data. Anything else gives an empty
// result, which the caller notices because it no longer matches info.frames.
std::vector<float> Samples(const fs::path& p, pf::WavInfo& info) {
  std::vector<uint8_t> b = ReadBytes(p);
  info = pf::ParseWav(b);
  std::vector<float> out;
  if (!info.ok || info.bitsPerSample != 16 || info.channels != 1) return out;
  for (uint64_t i = 0; i < info.frames; ++i) {
    size_t at = info.dataOffset + 2 * i;
    // Joins the low and high byte, reads them as signed and scales to -1 up to just below 1: bytes
    // 0x00 0x80 give -32768, or -1.0.
    out.push_back(static_cast<int16_t>(b[at] | (b[at + 1] << 8)) / 32768.0f);
  }
  return out;
}

TEST_F(AudioDeviceTest, GeneratedClipsAreSane) {
  const std::string dir = GeneratedSounds();
  if (dir.empty()) GTEST_SKIP() << "PINFISH_GENERATED_DIR not set";
  dev().SetClipDirectory(dir);
  for (const ClipExpect& c : kClips) {
    SCOPED_TRACE(c.name);
    auto clip = dev().ClipByName(c.name);
    ASSERT_TRUE(clip->Valid()) << pf::LogHistory();
    EXPECT_GE(clip->Length(), c.minSeconds);
    EXPECT_LE(clip->Length(), c.maxSeconds);
    EXPECT_EQ(clip->SampleRate(), 44100);
    EXPECT_EQ(clip->Channels(), 1);

    pf::WavInfo info;
    std::vector<float> s = Samples(clip->Path(), info);
    // Must stop the test on a mismatch, since the statistics below divide by the size and read the
    // first and last sample.
    ASSERT_EQ(s.size(), info.frames);
    float peak = 0;
    // Sums are kept in double: a music clip has hundreds of thousands of samples, and a float
    // total would lose the small ones.
    double sum = 0, sq = 0;
    for (float v : s) {
      peak = std::max(peak, std::fabs(v));
      sum += v;
      sq += static_cast<double>(v) * v;
    }
    const double rms = std::sqrt(sq / s.size());
    EXPECT_LT(peak, 0.9f) << "headroom below clipping";
    EXPECT_GT(rms, 0.02) << "audible";
    EXPECT_LT(std::fabs(sum / s.size()), 0.005) << "no DC offset";
    // Both ends at silence: no click when a clip starts, ends or wraps round a loop.
    EXPECT_LT(std::fabs(s.front()), 0.002f);
    EXPECT_LT(std::fabs(s.back()), 0.002f);
    if (c.loop) {
      // The loop winds down into its end, and across the seam (end then start again) no
      // sample-to-sample step is big enough to click.
      float tail = 0, step = 0;
      // 2205 samples are 50 ms at 44.1 kHz. Loops are at least 8 s long by the table, so the start
      // index doesn't fall below zero.
      for (size_t i = s.size() - 2205; i < s.size(); ++i) tail = std::max(tail, std::fabs(s[i]));
      // Puts the last 10 ms before the first 10 ms (441 samples each), as a listener hears them
      // when the loop wraps; the join lies between indexes 440 and 441.
      std::vector<float> seam(s.end() - 441, s.end());
      seam.insert(seam.end(), s.begin(), s.begin() + 441);
      for (size_t i = 1; i < seam.size(); ++i) step = std::max(step, std::fabs(seam[i] - seam[i - 1]));
      // what the music itself does: the step only one sample in a thousand exceeds
      std::vector<float> steps(s.size() - 1);
      for (size_t i = 1; i < s.size(); ++i) steps[i - 1] = std::fabs(s[i] - s[i - 1]);
      // For an 8 s clip of 352800 samples there are 352799 steps, and the index is 352446, which
      // leaves 352 at or above it. nth_element puts the right value there without sorting the
      // rest. Measuring against the music's own steps lets a loud clip have larger ones than a
      // quiet one.
      auto rare = steps.begin() + static_cast<long>(steps.size() * 999 / 1000);
      std::nth_element(steps.begin(), rare, steps.end());
      EXPECT_LT(tail, 0.05f) << "last 50 ms";
      EXPECT_LE(step, *rare) << "largest step across the loop point";
    }
  }
}

TEST_F(AudioDeviceTest, GeneratedClipsSoundDifferent) {
  const std::string dir = GeneratedSounds();
  if (dir.empty()) GTEST_SKIP() << "PINFISH_GENERATED_DIR not set";
  std::vector<std::vector<uint8_t>> seen;
  for (const ClipExpect& c : kClips) {
    std::vector<uint8_t> b = ReadBytes(fs::path(dir) / (std::string(c.name) + ".wav"));
    // Compares each clip with those before it, which covers all pairs. Two missing files would
    // both read as empty and fail here as equal.
    for (const auto& other : seen) EXPECT_NE(b, other) << c.name;
    seen.push_back(std::move(b));
  }
}

// Runs the program with the output directory as its one argument and waits for it. Returns its
// exit code, or -1 if it couldn't be started or waited for, or was ended by a signal.
int RunSynth(const std::string& exe, const std::string& out) {
  // The argument list must end in a null pointer. posix_spawn takes non-const strings, hence the
  // casts.
  std::vector<char*> argv = {const_cast<char*>(exe.c_str()), const_cast<char*>(out.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AudioDeviceTest, SynthIsDeterministicAndMakesItsDirectory) {
  const std::string synth = SynthBinary();
  if (synth.empty()) GTEST_SKIP() << "PINFISH_SYNTH not set";
  // Neither "a" nor "a/deep" exists yet, so the program has to create parent directories as well.
  const fs::path a = dir_ / "a" / "deep";
  const fs::path b = dir_ / "b";
  ASSERT_EQ(RunSynth(synth, a.string()), 0);
  ASSERT_EQ(RunSynth(synth, b.string()), 0);
  const std::string built = GeneratedSounds();
  for (const ClipExpect& c : kClips) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string(c.name) + ".wav";
    std::vector<uint8_t> first = ReadBytes(a / file);
    // Without this, files missing from both runs would compare equal as two empty vectors.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, ReadBytes(b / file));
    // Where the built sounds are known, fresh output must match them byte for byte too, which also
    // catches sounds left over from an older synth.
    if (!built.empty()) {
      EXPECT_EQ(first, ReadBytes(fs::path(built) / file));
    }
  }
  // The first run created this file. The two successful runs above show that the program does
  // start, so a failure here points to the path.
  EXPECT_NE(RunSynth(synth, (dir_ / "a" / "deep" / "pin_pull.wav").string()), 0)
      << "an output path that is a file is an error";
}

}  // namespace
