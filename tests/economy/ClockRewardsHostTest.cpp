// The seven-day page through the real executable, with the wall clock set by --clock: a first
// start offers day 0, a claim moves the week on, and the page comes back after 24 hours only.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include "support/TestSupport.h"

namespace {

struct HostRun {
  int code = -1;
  nlohmann::json state;
};

class ClockHost : public ::testing::Test {
 protected:
  pf::test::TempDir tmp{"pinfish-clock"};
  const std::filesystem::path dir = tmp.path();

  HostRun Start(const std::string& clock, const std::string& extra) {
    const std::string dump = (dir / "s.json").string();
    std::filesystem::remove(dump);
    std::string cmd = std::string(PINFISH_BINARY) + " --headless --clock " + clock + " --data-dir " + dir.string() +
                      " --quick-start --dump-state " + dump + " " + extra + " >/dev/null 2>&1";
    HostRun r;
    int status = system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream f(dump);
    std::stringstream ss;
    ss << f.rdbuf();
    r.state = nlohmann::json::parse(ss.str(), nullptr, false);
    return r;
  }
  static bool PageOpen(const HostRun& r) { return r.state["statics"]["DailyRewardHandler.open"] == true; }
  static nlohmann::json Setting(const HostRun& r, const char* key) { return r.state["settings"][key]["value"]; }
};

TEST_F(ClockHost, FirstStartOffersDayZeroAfterTheFirstLevelAndTheNextDayComesADayAfterTheClaim) {
  // A new player's first level is left uncovered: the seven-day page waits for its end.
  {
    std::ofstream s(dir / "first.script");
    s << "0.2 scene\n1.5 tap Pin1\n11.8 tap ClaimBtn\n";  // the welcome gift comes first
    std::ofstream c(dir / "claim.script");
    c << "0.2 scene\n2 tap ClaimBtn\n";
  }
  HostRun first = Start("2027-01-01T09:00:00Z", "--seconds 14 --script " + (dir / "first.script").string());
  ASSERT_EQ(first.code, 0);
  ASSERT_TRUE(PageOpen(first)) << "at the level's end";
  EXPECT_EQ(first.state["statics"]["DailyRewardHandler.DayForReward"], 0);

  // The next start opens it at the level start (the first level has had its end).
  HostRun claim = Start("2027-01-01T09:01:00Z", "--seconds 8 --script " + (dir / "claim.script").string());
  ASSERT_EQ(claim.code, 0);
  EXPECT_EQ(Setting(claim, "RewardDay"), 1);
  // Day 0's 100 on top of level 1's pay (75 to 148, credited when the first run ended).
  const int levelPay = Setting(claim, "totalCoins").get<int>() - 100;
  EXPECT_TRUE(levelPay >= 75 && levelPay <= 148) << levelPay;
  EXPECT_FALSE(PageOpen(claim)) << "closed two seconds after the claim";

  // The claim was a few seconds after 09:01: 23.9 hours later it stays shut, a day later it opens.
  HostRun early = Start("2027-01-02T08:55:12Z", "--seconds 6");
  ASSERT_EQ(early.code, 0);
  EXPECT_FALSE(PageOpen(early));
  HostRun next = Start("2027-01-02T09:01:15Z", "--seconds 6");
  ASSERT_EQ(next.code, 0);
  ASSERT_TRUE(PageOpen(next));
  EXPECT_EQ(next.state["statics"]["DailyRewardHandler.DayForReward"], 1);
}

TEST_F(ClockHost, TheSevenDayPageClosedUnclaimedLeavesTheDailyGiftToTakeInstead) {
  {
    std::ofstream s(dir / "gift.script");
    s << "8 tap Close\n9 tap CloseBtn\n10.5 tap GiftBtn\n14 tap Claim\n";
  }
  HostRun r = Start("2027-01-01T09:00:00Z", "--seconds 18 --script " + (dir / "gift.script").string());
  ASSERT_EQ(r.code, 0);
  EXPECT_FALSE(PageOpen(r));
  // The start-up scene's director adds 100 to every pop-up credit.
  EXPECT_EQ(Setting(r, "totalCoins"), 1100);
  EXPECT_FALSE(r.state["settings"].contains("RewardDay")) << "the week was not claimed";
  // The gift took the daily stamp with it: an hour later the seven-day page stays shut.
  HostRun later = Start("2027-01-01T10:00:00Z", "--seconds 6");
  EXPECT_FALSE(PageOpen(later));
}

}  // namespace
