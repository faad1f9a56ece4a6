// Records and rewind through the host: a record plays back to the same world, one that does not
// match its level is refused, rewinds step back pull by pull, and a rewind asked for where the
// player is not at the level (pause page, a won level) does nothing. The rewinds are played on the
// first shipped level that taps alone solve, with its own solution and losing script.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "flow/GameManager.h"
#include "platform/core/log.h"
#include "platform/input/input_record.h"
#include "platform/physics/physics.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

namespace {

std::string Solution(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "/assets/levels/level_%03d.solution", level);
  return std::string(PINFISH_SOURCE_DIR) + name;
}

// A solution's taps (or a losing script's), in order: seconds from the load and the target.
using Taps = std::vector<std::pair<double, std::string>>;
Taps TapsOf(const std::string& file) {
  Taps taps;
  std::istringstream in(pf::test::ReadFile(file));
  for (std::string line; std::getline(in, line);) {
    std::istringstream ls(line.substr(0, line.find('#')));
    double t;
    std::string verb, target;
    if (!(ls >> t >> verb)) continue;
    if (verb != "tap" || !(ls >> target)) return {};  // a drag or a key: not a tap-only script
    taps.push_back({t, target});
  }
  return taps;
}

std::string Script(const Taps& taps, double shift = 0) {
  std::string out;
  char line[96];
  for (const auto& [t, target] : taps) {
    std::snprintf(line, sizeof line, "%.2f tap %s\n", t + shift, target.c_str());
    out += line;
  }
  return out;
}

std::string At(double t, const std::string& what) {
  char line[96];
  std::snprintf(line, sizeof line, "%.2f %s\n", t, what.c_str());
  return line;
}

// The level these tests play: the first shipped one solved by three taps or more alone, that ships
// a losing script of taps too.
struct TapLevel {
  int level = 0;
  Taps solution, fail;
};
const TapLevel& Played() {
  static const TapLevel chosen = [] {
    for (int level : pf::test::ShippedLevels()) {
      char name[64];
      std::snprintf(name, sizeof name, "/assets/levels/level_%03d.fail", level);
      TapLevel l{level, TapsOf(Solution(level)), TapsOf(std::string(PINFISH_SOURCE_DIR) + name)};
      if (l.solution.size() >= 3 && !l.fail.empty()) return l;
    }
    return TapLevel{};
  }();
  return chosen;
}

// "level N: won, S stars, T s": T, or -1.
double WonSeconds(const std::string& out) {
  size_t at = out.find(": won, ");
  if (at == std::string::npos) return -1;
  int stars = 0;
  double t = -1;
  return std::sscanf(out.c_str() + at, ": won, %d stars, %lf s", &stars, &t) == 2 ? t : -1;
}

std::string HashOf(const std::string& stateFile) {
  std::string s = pf::test::ReadFile(stateFile);
  size_t at = s.find("\"physicsHash\": \"");
  return at == std::string::npos ? "" : s.substr(at + 16, s.find('"', at + 16) - at - 16);
}

TEST(Record, PlayedBackItGivesTheSameVerdictAndWorld) {
  // A mouse solve, and a keyboard one whose taps the focus makes (the record keeps the keys).
  const std::pair<int, std::string> runs[] = {
      {4, Solution(4)}, {12, std::string(PINFISH_SOURCE_DIR) + "/tests/levels/keys/level_012.keys"}};
  for (const auto& [level, script] : runs) {
    pf::test::TempDir d;
    auto a = pf::test::RunPinfish("--headless --level " + std::to_string(level) + " --script " + script +
                                  " --data-dir " + d / "a" + " --record " + d / "rec.script" + " --dump-state " + d / "a.json");
    ASSERT_EQ(a.code, 0) << a.out;
    const std::string rec = pf::test::ReadFile(d.path() / "rec.script");
    EXPECT_EQ(rec.rfind("record level " + std::to_string(level) + " layout ", 0), 0u) << rec;
    auto b = pf::test::RunPinfish("--headless --script " + d / "rec.script" + " --data-dir " + d / "b" +
                                  " --dump-state " + d / "b.json");
    ASSERT_EQ(b.code, 0) << b.out;
    EXPECT_EQ(b.out, a.out) << rec;
    EXPECT_NE(a.out.find(": won"), std::string::npos) << a.out;
    EXPECT_EQ(HashOf(d / "b.json"), HashOf(d / "a.json")) << rec;
    EXPECT_FALSE(HashOf(d / "a.json").empty());
  }
}

TEST(Record, OneThatDoesNotMatchItsLevelIsRefusedWithOneLine) {
  pf::test::TempDir d;
  ASSERT_EQ(pf::test::RunPinfish("--headless --level 3 --script " + Solution(3) + " --data-dir " + d / "a" +
                                 " --record " + d / "rec.script").code, 0);
  std::string rec = pf::test::ReadFile(d.path() / "rec.script");
  std::string edited = rec;
  edited[edited.find("layout ") + 7] = edited[edited.find("layout ") + 7] == '0' ? '1' : '0';
  const std::pair<std::string, std::string> cases[] = {
      {"--level 4", rec},                         // another level
      {"", edited},                               // the level as it was in another version
      {"", "0.5 tap Pin1\n" + rec},               // a header that is not the first line
      {"", "record level 3 layout xyz\n"},        // a header that is not one
  };
  for (const auto& [extra, text] : cases) {
    pf::test::WriteFile(d.path() / "in.script", text);
    auto r = pf::test::RunPinfish("--headless " + extra + " --script " + d / "in.script" + " --data-dir " + d / "b",
                                  pf::test::Stderr::Keep);
    EXPECT_EQ(r.code, 1) << text;
    EXPECT_EQ(r.out.find(": won"), std::string::npos) << "played: " << r.out;
    EXPECT_EQ(r.out.rfind("pinfish: ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
  }
}

TEST(Replay, TheBestSolveIsKeptAndExportsToAScriptThatWinsTheSameWay) {
  const TapLevel& l = Played();
  ASSERT_GT(l.level, 0) << "no level is solved by taps alone";
  const std::string level = std::to_string(l.level);
  pf::test::TempDir d;
  const std::string data = " --data-dir " + d / "save";
  // The same taps a second later: the same solve, slower.
  pf::test::WriteFile(d.path() / "slow.script", Script(l.solution, 1.0));
  auto slow = [&] { return pf::test::RunPinfish("--headless --level " + level + " --script " + d / "slow.script" + data); };
  const double slowSeconds = WonSeconds(slow().out);
  ASSERT_GT(slowSeconds, 0);
  auto fast = pf::test::RunPinfish("--headless --level " + level + " --script " + Solution(l.level) + data +
                                   " --dump-state " + d / "fast.json");
  const double fastSeconds = WonSeconds(fast.out);
  ASSERT_GT(fastSeconds, 0) << fast.out;
  ASSERT_LT(fastSeconds, slowSeconds);
  slow();  // slower than the one kept: changes nothing
  auto exported = pf::test::RunPinfish("replay export --level " + level + " " + d / "best.script" + data);
  ASSERT_EQ(exported.code, 0) << exported.out;
  std::ostringstream want;
  want << l.solution.size() << " pulls, " << fastSeconds << " s";
  EXPECT_NE(exported.out.find(want.str()), std::string::npos) << exported.out;
  auto played = pf::test::RunPinfish("--headless --script " + d / "best.script" + " --data-dir " + d / "other" +
                                     " --dump-state " + d / "played.json");
  EXPECT_EQ(played.out, fast.out);
  EXPECT_EQ(HashOf(d / "played.json"), HashOf(d / "fast.json"));
  // A level never won has no solve to export.
  const std::string other = std::to_string(l.level == 1 ? 2 : 1);
  EXPECT_EQ(pf::test::RunPinfish("replay export --level " + other + " " + d / "none.script" + data).code, 1);
}

class RewindHost : public ::testing::Test {
 protected:
  void SetUp() override { pf::SetLogToStderr(false); }
  void TearDown() override {
    if (host_) host_->Shutdown();
    pf::SetLogToStderr(true);
  }
  void Start(int level, const std::string& script) {
    pf::test::WriteFile(dir_.path() / "in.script", script);
    HostOptions o;
    o.headless = true;
    o.level = level;
    o.script = dir_ / "in.script";
    o.dataDir = dir_ / "data";
    host_ = std::make_unique<GameHost>(o);
    ASSERT_TRUE(host_->Start(true));
  }
  void RunTo(double sceneSeconds) {
    for (int i = 0; i < 6000 && host_->SceneTime() + 1e-6 < sceneSeconds; ++i) host_->Frame(1.0f / 60);
  }
  void RunToRewind(int n) {
    for (int i = 0; i < 6000 && host_->Rewinds() < n; ++i) host_->Frame(1.0f / 60);
  }
  pf::test::TempDir dir_;
  std::unique_ptr<GameHost> host_;
};

TEST_F(RewindHost, RewindsStepBackPullByPullAndAWinAfterThemCountsAsAWin) {
  const TapLevel& l = Played();
  ASSERT_GT(l.level, 0);
  // The first two pulls, two rewinds, then the whole solution as late as the second pull was.
  const double t0 = l.solution[0].first, t1 = l.solution[1].first;
  Start(l.level, Script({l.solution[0], l.solution[1]}) + At(t1 + 0.5, "rewind") + At(t1 + 0.2, "rewind") +
                     Script(l.solution, t1 - t0));
  RunTo(t1 + 0.3);
  const std::vector<int64_t> pulls = pf::LevelRecord().actions();
  ASSERT_EQ(pulls.size(), 2u);
  RunToRewind(1);
  EXPECT_EQ(host_->SceneFrame(), pulls[1] - 1);
  RunToRewind(2);
  EXPECT_EQ(host_->SceneFrame(), pulls[0] - 1);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  for (int i = 0; i < 60 * 60 && GameManager::verdict == GameManager::Verdict::None; ++i) host_->Frame(1.0f / 60);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  // Counted as a first-try win: the completion counters moved once.
  EXPECT_EQ(GameManager::totalCompletes, 1);
  EXPECT_EQ(GameManager::completesCount, 1);
  // Nothing left to go back to once the level is won.
  EXPECT_FALSE(host_->Rewind());
}

TEST_F(RewindHost, TheRewindControlsOfTheLevelAndTheFailPageTakeThePlayerBack) {
  const TapLevel& l = Played();
  ASSERT_GT(l.level, 0);
  // The level's own control, a moment after the first pull.
  const double t0 = l.solution[0].first;
  Start(l.level, Script({l.solution[0]}) + At(t0 + 0.5, "tap RewindBtn"));
  RunTo(t0 + 0.2);
  ASSERT_EQ(pf::LevelRecord().actions().size(), 1u);
  const int64_t pull = pf::LevelRecord().actions()[0];
  RunToRewind(1);
  EXPECT_EQ(host_->SceneFrame(), pull - 1);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  host_->Shutdown();
  host_.reset();
  // The fail page's, once the losing pulls have lost.
  Start(l.level, Script(l.fail));
  for (int i = 0; i < 60 * 60 && GameManager::verdict == GameManager::Verdict::None; ++i) host_->Frame(1.0f / 60);
  ASSERT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  const int64_t last = pf::LevelRecord().actions().back();
  std::string err;
  ASSERT_TRUE(host_->AppendScript(At(host_->SceneTime() + 3.0, "tap RewindBtn"), err)) << err;
  RunToRewind(1);
  EXPECT_EQ(host_->Rewinds(), 1) << "the fail page's REWIND did nothing";
  EXPECT_EQ(host_->SceneFrame(), last - 1);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
}

// A level lost, retried, then won after a rewind is still the level's first win: it counts.
TEST_F(RewindHost, AWinAfterALossARetryAndARewindCountsAsTheFirstWin) {
  const TapLevel& l = Played();
  ASSERT_GT(l.level, 0);
  Start(l.level, Script(l.fail));
  for (int i = 0; i < 60 * 60 && GameManager::verdict == GameManager::Verdict::None; ++i) host_->Frame(1.0f / 60);
  ASSERT_EQ(GameManager::verdict, GameManager::Verdict::Lost);
  const int before = GameManager::completesCount;
  const double t = host_->SceneTime() + 3.0, t0 = l.solution[0].first;
  std::string err;
  ASSERT_TRUE(host_->AppendScript(At(t, "tap RetryBtn") + At(t, "scene") + Script({l.solution[0]}) +
                                      At(t0 + 0.5, "rewind") + Script(l.solution, 0.5 - t0),
                                  err))
      << err;
  RunToRewind(1);
  ASSERT_EQ(host_->Rewinds(), 1) << "scene at " << host_->SceneTime() << " s, verdict " << static_cast<int>(GameManager::verdict);
  for (int i = 0; i < 60 * 60 && GameManager::verdict == GameManager::Verdict::None; ++i) host_->Frame(1.0f / 60);
  ASSERT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_EQ(GameManager::completesCount, before + 1);
}

TEST_F(RewindHost, NothingHappensOnThePausePageOrAfterAWin) {
  const TapLevel& l = Played();
  ASSERT_GT(l.level, 0);
  const double t0 = l.solution[0].first;
  Start(l.level, Script({l.solution[0]}) + At(t0 + 0.5, "tap PauseBtn") + At(t0 + 1.5, "rewind"));
  RunTo(t0 + 2.0);
  EXPECT_EQ(host_->Rewinds(), 0) << "rewound under the pause page";
  host_->Shutdown();
  host_.reset();
  Start(l.level, Script(l.solution));
  for (int i = 0; i < 60 * 60 && GameManager::verdict == GameManager::Verdict::None; ++i) host_->Frame(1.0f / 60);
  ASSERT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  std::string err;
  ASSERT_TRUE(host_->AppendScript(At(host_->SceneTime() + 1.0, "rewind"), err)) << err;
  RunTo(host_->SceneTime() + 1.5);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_EQ(host_->Rewinds(), 0) << "a won level went back";
}

TEST_F(RewindHost, WatchingTheSolveBringsTheCompletePageBackAsItWas) {
  const TapLevel& l = Played();
  ASSERT_GT(l.level, 0);
  // Where the solve is won, and the coins a complete page pays when nobody watches.
  Start(l.level, Script(l.solution));
  for (int i = 0; i < 60 * 60 && GameManager::verdict == GameManager::Verdict::None; ++i) host_->Frame(1.0f / 60);
  ASSERT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  const double won = host_->SceneTime(), press = won + 5.0;
  RunTo(press + 5);
  const int coins = pf::Settings().GetInt("totalCoins");
  host_->Shutdown();
  host_.reset();
  std::filesystem::remove_all(dir_.path() / "data");  // a first payout again

  Start(l.level, Script(l.solution) + At(press, "tap WatchReplayBtn"));
  while (host_->SceneTime() + 1.0 / 60 < press - 1e-6) host_->Frame(1.0f / 60);  // the frame before the press
  const int64_t before = host_->SceneFrame();
  const std::string state = StateDump::Build(720, 1280).ToJson();
  int watched = 0;
  for (int i = 0; i < 60 * 90 && (watched == 0 || host_->Watching()); ++i) {
    host_->Frame(1.0f / 60);
    watched += host_->Watching();
  }
  EXPECT_GT(watched, static_cast<int>(won * 60 * 0.9)) << "the solve plays at normal speed";
  EXPECT_FALSE(host_->Watching());
  EXPECT_EQ(host_->SceneFrame(), before);
  EXPECT_EQ(StateDump::Build(720, 1280).ToJson(), state);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  // The page's coins land once, as without the watching.
  RunTo(host_->SceneTime() + 5);
  EXPECT_EQ(pf::Settings().GetInt("totalCoins"), coins);
}

}  // namespace
