#pragma once
// What many tests share: a temporary directory that removes itself, a scoped environment
// variable, a WAV clip writer, the pinfish binary run as a child process, and a base fixture
// for tests that build scenes in-process (a clean run in SetUp, frames of simulated time).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/os/notifications.h"
#include "platform/os/os.h"
#include "platform/store/settings.h"
#include "platform/time/clock.h"

namespace pf::test {

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it when this ends.
class TempDir {
 public:
  explicit TempDir(const std::string& prefix = "pinfish-test") {
    std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(tmpl.data())) path_ = tmpl;
    else ADD_FAILURE() << "cannot create a temporary directory from " << tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the length of a scope, then puts back what was there (or
// unsets it), so a test that points the process somewhere leaves no trace for the next one.
class ScopedEnv {
 public:
  // A null value unsets it for the scope.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) setenv(name_.c_str(), old_.c_str(), 1);
    else unsetenv(name_.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_, old_;
  bool had_ = false;
};

// A mono 16-bit PCM clip of `seconds` of silence at 8 kHz; directories are created.
inline void WriteWav(const std::filesystem::path& p, double seconds) {
  const uint32_t rate = 8000;
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  std::vector<uint8_t> b;
  auto put = [&](uint32_t v, int n) { for (int i = 0; i < n; ++i) b.push_back((v >> (8 * i)) & 0xff); };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF"); put(36 + frames * 2, 4); tag("WAVE");
  tag("fmt "); put(16, 4); put(1, 2); put(1, 2); put(rate, 4); put(rate * 2, 4); put(2, 2); put(16, 2);
  tag("data"); put(frames * 2, 4);
  b.resize(b.size() + frames * 2, 0);
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline void WriteFile(const std::filesystem::path& p, const std::string& text) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// The shipped levels' numbers: 1, 2, ... for as long as a layout file follows.
inline std::vector<int> ShippedLevels() {
  std::vector<int> out;
  for (int n = 1;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%03d.json", n);
    if (!std::filesystem::exists(std::filesystem::path(PINFISH_SOURCE_DIR) / "assets" / "levels" / name)) break;
    out.push_back(n);
  }
  return out;
}

inline std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A shipped level's solution script, and the time of its last step (its last pull).
inline std::string SolutionScript(int level, double* lastStep = nullptr) {
  char name[32];
  std::snprintf(name, sizeof name, "level_%03d.solution", level);
  std::istringstream in(ReadFile(std::filesystem::path(PINFISH_SOURCE_DIR) / "assets" / "levels" / name));
  std::string line, out;
  double last = 0;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    last = std::atof(line.c_str());
    out += line + "\n";
  }
  if (lastStep) *lastStep = last;
  return out;
}

// Level 10 won by its solution, NEXT, and level 11 (the bonus round against the clock) won by
// its own. `bonusEnd` is the time of the bonus round's last pull from its scene's start;
// `scene2` the run's time at that scene's start.
inline std::string BonusRoundScript(double* bonusEnd, double* scene2) {
  double last10 = 0, last11 = 0;
  std::string ten = SolutionScript(10, &last10), eleven = SolutionScript(11, &last11);
  // The level-complete page has settled 8 s after the winning pull.
  const double next = last10 + 8.0;
  char step[64];
  std::snprintf(step, sizeof step, "%.2f tap NextBtn\n%.2f scene\n", next, next);
  if (bonusEnd) *bonusEnd = last11;
  if (scene2) *scene2 = next;
  return ten + step + eleven;
}

struct RunResult {
  int code = -1;    // exit status; 128 + the signal when a signal ended it; -1 when it could not start
  std::string out;  // standard output (and standard error, when kept)
};

enum class Stderr { Drop, Keep };

// Runs the pinfish binary with `args` (a shell word list). Standard error is dropped unless
// kept, which the sanitizer checks need: their reports go there.
inline RunResult RunPinfish(const std::string& args, Stderr err = Stderr::Drop) {
  std::string cmd = std::string(PINFISH_BINARY) + " " + args + (err == Stderr::Keep ? " 2>&1" : " 2>/dev/null");
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return r;
}

// Base for tests that build or load scenes in-process: each test starts a clean run
// (no objects, every registered static back to its start value, an in-memory settings
// store, the OS fake cleared, log lines kept for the test instead of printed).
class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().StartRun();
    SettingsStore::Close();
    OS::Get().Reset();
    SetLogToStderr(false);
    ClearLogHistory();
  }
  // Puts back the process-wide settings a test may point elsewhere, even when it stopped
  // half-way: the assets, the clock, the screen size and the reminders file.
  void TearDown() override {
    Engine::Get().Reset();
    engine().SetAssetDir(PINFISH_ASSET_DIR);
    DeviceClock::UseSystemTime();
    Screen() = ScreenInfo{};
    LocalNotifications::Get().SetFile("");
    SetLogToStderr(true);
  }
  static void Run(double seconds) {
    int n = static_cast<int>(seconds * 60 + 0.5);
    for (int i = 0; i < n; ++i) engine().Frame(1.0f / 60);
  }
  // Runs until `pred` holds (or `limit` seconds pass); returns the game time then.
  static double RunUntil(const std::function<bool()>& pred, double limit = 10) {
    int n = static_cast<int>(limit * 60 + 0.5);
    for (int i = 0; i < n && !pred(); ++i) engine().Frame(1.0f / 60);
    return Time().time;
  }
};

}  // namespace pf::test
