// Rewind on every level: its solution with a wrong pull put in before the last action, then
// rewind. Right after the rewind the world is the one the plain solution has in that frame
// (same physics hash), and finishing the solution wins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "flow/GameManager.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

fs::path LevelsDir() { return fs::path(PINFISH_SOURCE_DIR) / "assets" / "levels"; }

struct Line {
  double time;
  std::string rest;  // verb and words
};

// The solution's actions: a tap or key alone, or a whole press-drag-release gesture.
std::vector<std::vector<Line>> Actions(int level) {
  char name[64];
  std::snprintf(name, sizeof name, "level_%03d.solution", level);
  std::ifstream f(LevelsDir() / name);
  std::vector<std::vector<Line>> out;
  bool inGesture = false;
  for (std::string line; std::getline(f, line);) {
    if (size_t h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream ls(line);
    Line l;
    std::string verb;
    if (!(ls >> l.time >> verb)) continue;
    std::getline(ls, l.rest);
    l.rest = verb + l.rest;
    if (!inGesture) out.push_back({});
    out.back().push_back(l);
    if (verb == "down") inGesture = true;
    if (verb == "up") inGesture = false;
  }
  return out;
}

void Put(std::ostringstream& o, double time, const std::string& rest) {
  char t[32];
  std::snprintf(t, sizeof t, "%.4f ", time);
  o << t << rest << '\n';
}

struct HostRun {
  std::unique_ptr<pf::test::TempDir> dir;
  std::unique_ptr<GameHost> host;
};

HostRun Start(int level, const std::string& script) {
  HostRun r;
  r.dir = std::make_unique<pf::test::TempDir>("pinfish-rewind");
  pf::test::WriteFile(r.dir->path() / "input.script", script);
  HostOptions o;
  o.headless = true;
  o.level = level;
  o.script = *r.dir / "input.script";
  o.dataDir = *r.dir / "data";
  r.host = std::make_unique<GameHost>(o);
  EXPECT_TRUE(r.host->Start(true));
  return r;
}

class LevelRewind : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { pf::SetLogToStderr(false); }
  void TearDown() override { pf::SetLogToStderr(true); }
};

TEST_P(LevelRewind, AWrongPullRewoundLeavesTheWorldOfTheSolutionAndStillWins) {
  const int n = GetParam();
  auto acts = Actions(n);
  ASSERT_FALSE(acts.empty());
  const std::vector<Line>& last = acts.back();
  const double before = acts.size() > 1 ? acts[acts.size() - 2].back().time : 1.0;
  // The wrong pull: the last action made early, halfway from the one before (play starts at 1 s).
  const double at = std::max(before + (last.front().time - before) / 2, 1.1);
  ASSERT_LT(at, last.front().time) << "no room before the last action";
  const double shift = at - last.front().time;
  std::ostringstream script;
  for (size_t a = 0; a + 1 < acts.size(); ++a)
    for (const Line& l : acts[a]) Put(script, l.time, l.rest);
  for (const Line& l : last) Put(script, l.time + shift, l.rest);
  Put(script, last.back().time + shift + 0.25, "rewind");
  for (const Line& l : last) Put(script, l.time, l.rest);

  HostRun wrong = Start(n, script.str());
  ASSERT_TRUE(wrong.host);
  for (int i = 0; i < 60 * 60 && wrong.host->Rewinds() == 0; ++i) wrong.host->Frame(1.0f / 60);
  ASSERT_EQ(wrong.host->Rewinds(), 1) << "level " << n << ": the rewind was not taken\n" << script.str();
  const int64_t frame = wrong.host->SceneFrame();
  const uint64_t hash = pf::Physics2D::StateHash();
  // Back to the frame before the wrong press, not further.
  EXPECT_EQ(frame, static_cast<int64_t>(at * 60 + 0.5) - 1);
  for (int i = 0; i < 60 * 60 && GameManager::verdict == GameManager::Verdict::None; ++i) wrong.host->Frame(1.0f / 60);
  EXPECT_EQ(GameManager::verdict, GameManager::Verdict::Won) << "level " << n << " after the rewind";
  wrong.host->Shutdown();

  // The plain solution in a process of its own, stopped at that frame.
  std::ostringstream plain;
  for (const auto& act : acts)
    for (const Line& l : act) Put(plain, l.time, l.rest);
  pf::test::TempDir dir("pinfish-rewind");
  pf::test::WriteFile(dir.path() / "plain.script", plain.str());
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.6f", static_cast<double>(frame) / 60.0);
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level " + std::to_string(n) + " --data-dir " + dir / "data" +
                                               " --script " + dir / "plain.script" + " --seconds " + seconds +
                                               " --dump-state " + dir / "state.json");
  ASSERT_EQ(r.code, 0) << r.out;
  std::string state = pf::test::ReadFile(dir.path() / "state.json");
  EXPECT_NE(state.find("\"physicsHash\": \"" + std::to_string(hash) + "\""), std::string::npos)
      << "level " << n << " at frame " << frame << ": the rewound world is not the plain solution's";
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelRewind, ::testing::ValuesIn(pf::test::ShippedLevels()),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
