// The shipped start as a player meets it: a new player pulls the first pin at once and wins
// level 1 uncovered; a returning player is in the menu within three seconds; a second RESUME
// tap while the pause page slides out leaves the level playable.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/TestSupport.h"

namespace {

using pf::test::RunPinfish;

nlohmann::json Dump(const pf::test::TempDir& d) {
  return nlohmann::json::parse(pf::test::ReadFile(d / "s.json"), nullptr, false);
}

bool Visible(const nlohmann::json& s, const std::string& name) {
  for (auto& b : s["screen"]["buttons"])
    if (b["name"] == name) return true;
  return false;
}

TEST(FirstStart, ANewPlayerWinsLevelOneInTenSecondsAndAReturningOneIsInTheMenuAtThree) {
  pf::test::TempDir fresh("pinfish-first");
  pf::test::WriteFile(fresh / "s.script", "0.2 scene\n1.5 tap Pin1\n");
  pf::test::RunResult r = RunPinfish("--headless --seconds 10 --script " + (fresh / "s.script") + " --data-dir " +
                                     fresh.str() + " --dump-state " + (fresh / "s.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("level 1: won"), std::string::npos) << r.out;

  pf::test::TempDir back("pinfish-back");
  ASSERT_EQ(RunPinfish("settings set challangesDone int 7 --data-dir " + back.str()).code, 0);
  ASSERT_EQ(RunPinfish("--headless --seconds 3 --data-dir " + back.str() + " --dump-state " + (back / "s.json")).code, 0);
  EXPECT_EQ(Dump(back)["scene"], "MenuScene");
}

TEST(FirstStart, ASecondResumeTapKeepsTheControlsAndTheClock) {
  pf::test::TempDir d("pinfish-resume");
  pf::test::WriteFile(d / "s.script", "2.0 tap PauseBtn\n3.2 tap ResumeBtn\n3.4 tap ResumeBtn\n");
  ASSERT_EQ(RunPinfish("--headless --level 2 --seconds 7 --script " + (d / "s.script") + " --data-dir " + d.str() +
                       " --dump-state " + (d / "s.json"))
                .code,
            0);
  nlohmann::json s = Dump(d);
  EXPECT_TRUE(Visible(s, "PauseBtn")) << s["screen"]["buttons"].dump();
  EXPECT_EQ(s["statics"]["GameManager.isPause"], false);
  EXPECT_GT(s["statics"]["Timer.timeSpend"].get<double>(), 4.0) << "the clock went on after the resume";
}

}  // namespace
