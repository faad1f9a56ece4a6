// `pinfish solve`: the plans it reports replay to what it says, the report is the same with any
// number of jobs, a padlocked pin is no move of its own, and its command line refuses what it
// cannot use.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "support/TestSupport.h"

using nlohmann::json;

namespace {

json Solve(int level, int jobs, pf::test::TempDir& dir, std::string* table = nullptr) {
  const std::string file = (dir.path() / ("level" + std::to_string(level) + "-" + std::to_string(jobs) + ".json")).string();
  pf::test::RunResult r =
      pf::test::RunPinfish("solve --level " + std::to_string(level) + " --jobs " + std::to_string(jobs) + " --report " + file);
  EXPECT_EQ(r.code, 0) << r.out;
  if (table) *table = r.out;
  return json::parse(pf::test::ReadFile(file), nullptr, false);
}

std::string Replay(int level, const std::string& script, pf::test::TempDir& dir) {
  pf::test::WriteFile(dir.path() / "plan.script", script);
  return pf::test::RunPinfish("--headless --level " + std::to_string(level) + " --data-dir " + dir.str() +
                              " --seconds 40 --script " + (dir.path() / "plan.script").string())
      .out;
}

// The first number after "won, N stars, " or "lost, ": the verdict's time.
double VerdictTime(const std::string& out) {
  size_t at = out.rfind(", ");
  return at == std::string::npos ? -1 : std::stod(out.substr(at + 2));
}

TEST(SolveTool, EveryKindOfPlanReplaysAsAScriptToWhatTheReportSays) {
  // Taps (2), a drag, a swing and a path pin (12), the hose (13).
  for (int level : {2, 12, 13}) {
    pf::test::TempDir dir("pinfish-solve");
    json r = Solve(level, 3, dir);
    ASSERT_FALSE(r.is_discarded()) << level;
    ASSERT_TRUE(r["mostForgiving"].is_object()) << level;
    std::vector<json> plans = {r["mostForgiving"], r["shortest"], r["firstTryPlan"]};
    if (r["allAtOncePlan"].is_object()) plans.push_back(r["allAtOncePlan"]);
    for (const json& plan : plans) {
      const std::string out = Replay(level, plan["script"], dir);
      const std::string outcome = plan["outcome"];
      SCOPED_TRACE("level " + std::to_string(level) + "\n" + plan["script"].get<std::string>() + out);
      if (outcome == "won") {
        ASSERT_NE(out.find("won"), std::string::npos);
        // The report's time is when the win was taken; the verdict follows the stars.
        EXPECT_GE(VerdictTime(out), plan["endTime"].get<double>());
      } else if (outcome == "lost") {
        ASSERT_NE(out.find("lost"), std::string::npos);
        EXPECT_NEAR(VerdictTime(out), plan["endTime"].get<double>(), 1e-6);
      } else {
        EXPECT_EQ(out.find("won"), std::string::npos);
      }
    }
  }
}

TEST(SolveTool, APadlockedPinIsNoMoveAndItsLinkStillMovesIt) {
  // Level 21: the lava gate is padlocked and chained to the water pin; level 30: the water pin
  // is padlocked and the gate unlocks it. A tap on either does nothing, so neither is a move.
  for (auto [level, locked] : {std::pair{21, "Pin2"}, std::pair{30, "Pin1"}}) {
    pf::test::TempDir dir("pinfish-solve");
    json r = Solve(level, 2, dir);
    ASSERT_FALSE(r.is_discarded()) << level;
    ASSERT_FALSE(r["moves"].empty()) << level;
    for (const json& m : r["moves"]) EXPECT_NE(m["target"], locked) << "level " << level;
    ASSERT_TRUE(r["mostForgiving"].is_object()) << level;
    EXPECT_NE(Replay(level, r["mostForgiving"]["script"], dir).find("won"), std::string::npos) << level;
  }
}

TEST(SolveTool, TheReportIsTheSameWithOneJobOrMany) {
  pf::test::TempDir dir("pinfish-solve");
  std::string table;
  json one = Solve(6, 1, dir, &table);
  json many = Solve(6, 4, dir);
  EXPECT_EQ(one.dump(), many.dump());
  // The table a designer reads: the counts and the cost.
  EXPECT_NE(table.find("plans tried      " + std::to_string(one["summary"]["plansTried"].get<int>())), std::string::npos)
      << table;
  EXPECT_NE(table.find("ms CPU per plan"), std::string::npos) << table;
  // The most forgiving plan comes first among the winners, and no winner forgives more.
  const json& winners = one["winningPlans"];
  ASSERT_FALSE(winners.empty());
  EXPECT_EQ(winners[0], one["mostForgiving"]);
  for (const json& w : winners) EXPECT_LE(w["forgiveness"].get<double>(), one["mostForgiving"]["forgiveness"].get<double>());
}

TEST(SolveTool, RefusesWhatItCannotUse) {
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"solve", "--level N is needed"}, Case{"solve --level 0", "--level needs"},
                        Case{"solve --level 9999", "--level needs"}, Case{"solve --level 3 --jobs 0", "--jobs needs"},
                        Case{"solve --level 3 --jobs many", "--jobs needs"}, Case{"solve --level", "needs a value"},
                        Case{"solve --level 3 --fast", "unknown option"}}) {
    pf::test::RunResult r = pf::test::RunPinfish(c.args, pf::test::Stderr::Keep);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
  }
  pf::test::TempDir dir("pinfish-solve");
  pf::test::RunResult r =
      pf::test::RunPinfish("solve --level 1 --report " + (dir.path() / "no" / "such" / "dir.json").string(), pf::test::Stderr::Keep);
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write"), std::string::npos) << r.out;
}

}  // namespace
