// Two runs in one process: the second starts like the first (statics, bodies, verdict).
#include <gtest/gtest.h>

#include <string>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "platform/core/log.h"
#include "platform/core/var.h"
#include "support/TestSupport.h"

namespace {

// Plays one level with its shipped solution through two hosts, one after the other, and compares
// what each leaves behind. PlayLevel shuts its host down before returning, so whatever the second
// run inherits can only come from state that outlives a host. The check on the verdict keeps two
// equally idle runs from passing.
struct RunRecord {
  std::string physicsHash;
  std::string statics;
  std::string atStart;  // statics right after the level scene loaded
};

RunRecord PlayLevel(int level, const std::string& script, double seconds) {
  // A new data directory for each run keeps the first run's saves from reaching the second.
  pf::test::TempDir dir;
  HostOptions o;
  o.headless = true;
  o.level = level;
  o.script = script;
  o.dataDir = dir.str();
  GameHost host(o);
  RunRecord r;
  if (!host.Start(true)) {
    // ASSERT macros need a void function, so this records the failure and returns an empty record.
    ADD_FAILURE() << "the host did not start";
    host.Shutdown();
    return r;
  }
  r.atStart = StateDump::Build(720, 1280).Find("statics")->ToJson();
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) host.Frame(1.0f / 60);
  pf::Var doc = StateDump::Build(720, 1280);
  r.physicsHash = doc.Find("physicsHash")->AsString();
  r.statics = doc.Find("statics")->ToJson();
  host.Shutdown();
  return r;
}

TEST(RunState, ALevelPlayedTwiceInOneProcessEndsTheSameBothTimes) {
  pf::SetLogToStderr(false);
  const std::string solution = std::string(PINFISH_SOURCE_DIR) + "/assets/levels/level_003.solution";
  RunRecord first = PlayLevel(3, solution, 9);
  RunRecord second = PlayLevel(3, solution, 9);
  pf::SetLogToStderr(true);
  EXPECT_NE(first.statics.find("\"GameManager.verdict\":1"), std::string::npos) << first.statics;
  EXPECT_EQ(first.atStart, second.atStart);
  EXPECT_EQ(first.statics, second.statics);
  EXPECT_EQ(first.physicsHash, second.physicsHash);
}

}  // namespace
