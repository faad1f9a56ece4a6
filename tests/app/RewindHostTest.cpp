// Records and rewind through the host: a record plays back to the same world, one that does not
// match its level is refused, rewinds step back pull by pull, and a rewind asked for where the
// player is not at the level (pause page, a won level) does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "flow/GameManager.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

namespace {

std::string Solution(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "/assets/levels/level_%03d.solution", level);
  return std::string(PINFISH_SOURCE_DIR) + name;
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
  pf::test::TempDir d;
  const std::string data = " --data-dir " + d / "save";
  pf::test::WriteFile(d.path() / "slow.script", "2.5 tap Pin2\n7.0 tap Pin3\n7.6 tap Pin1\n");
  auto slow = [&] { return pf::test::RunPinfish("--headless --level 4 --script " + d / "slow.script" + data); };
  ASSERT_NE(slow().out.find("level 4: won, 3 stars, 11.80 s"), std::string::npos);
  auto fast = pf::test::RunPinfish("--headless --level 4 --script " + Solution(4) + data + " --dump-state " + d / "fast.json");
  ASSERT_NE(fast.out.find("level 4: won, 3 stars, 10.80 s"), std::string::npos) << fast.out;
  slow();  // slower than the one kept: changes nothing
  auto exported = pf::test::RunPinfish("replay export --level 4 " + d / "best.script" + data);
  ASSERT_EQ(exported.code, 0) << exported.out;
  EXPECT_NE(exported.out.find("3 pulls, 10.8 s"), std::string::npos) << exported.out;
  auto played = pf::test::RunPinfish("--headless --script " + d / "best.script" + " --data-dir " + d / "other" +
                                     " --dump-state " + d / "played.json");
  EXPECT_EQ(played.out, fast.out);
  EXPECT_EQ(HashOf(d / "played.json"), HashOf(d / "fast.json"));
  EXPECT_EQ(pf::test::RunPinfish("replay export --level 5 " + d / "none.script" + data).code, 1);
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
  // Level 4's first two pulls (frames 90 and 360), two rewinds, then the solution 4.5 s late.
  Start(4, "1.5 tap Pin2\n6.0 tap Pin3\n6.5 rewind\n6.2 rewind\n6.0 tap Pin2\n10.5 tap Pin3\n11.1 tap Pin1\n");
  RunToRewind(1);
  EXPECT_EQ(host_->SceneFrame(), 359);
  RunToRewind(2);
  EXPECT_EQ(host_->SceneFrame(), 89);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
  RunTo(22);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  // Counted as a first-try win: the completion counters moved once.
  EXPECT_EQ(GameManager::totalCompletes, 1);
  EXPECT_EQ(GameManager::completesCount, 1);
  // Nothing left to go back to once the level is won.
  EXPECT_FALSE(host_->Rewind());
}

TEST_F(RewindHost, TheRewindControlsOfTheLevelAndTheFailPageTakeThePlayerBack) {
  // The level's control, then the fail page's after the tray opened with the lava still there.
  Start(4, "1.5 tap Pin2\n2.0 tap Pin1\n2.5 tap RewindBtn\n3.0 tap Pin3\n12.0 tap RewindBtn\n");
  RunToRewind(1);
  EXPECT_EQ(host_->SceneFrame(), 119);
  RunToRewind(2);
  EXPECT_EQ(host_->SceneFrame(), 179);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::None);
}

TEST_F(RewindHost, NothingHappensOnThePausePageOrAfterAWin) {
  Start(4, "1.5 tap Pin2\n2.0 tap PauseBtn\n3.0 rewind\n");
  RunTo(3.5);
  EXPECT_EQ(host_->Rewinds(), 0) << "rewound under the pause page";
  host_->Shutdown();
  host_.reset();
  Start(4, pf::test::ReadFile(Solution(4)) + "14.0 rewind\n");
  RunTo(14.5);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  EXPECT_EQ(host_->Rewinds(), 0) << "a won level went back";
}

TEST_F(RewindHost, WatchingTheSolveBringsTheCompletePageBackAsItWas) {
  Start(4, pf::test::ReadFile(Solution(4)) + "16.0 tap WatchReplayBtn\n");
  while (host_->SceneFrame() < 959) host_->Frame(1.0f / 60);  // the frame before the press
  const std::string before = StateDump::Build(720, 1280).ToJson();
  int watched = 0;
  for (int i = 0; i < 3000 && (watched == 0 || host_->Watching()); ++i) {
    host_->Frame(1.0f / 60);
    watched += host_->Watching();
  }
  EXPECT_GT(watched, 600) << "the solve (won at 10.8 s) plays at normal speed";
  EXPECT_FALSE(host_->Watching());
  EXPECT_EQ(host_->SceneFrame(), 959);
  EXPECT_EQ(StateDump::Build(720, 1280).ToJson(), before);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won);
  // The page's coins land once, as without the watching.
  RunTo(host_->SceneTime() + 5);
  EXPECT_EQ(pf::Settings().GetInt("totalCoins"), 110);
}

}  // namespace
