// The level-fail page through the real executable: a lost level shows what it scored, what the
// page pays and the time played, not placeholders.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/TestSupport.h"

namespace {

// The run's only outputs are the exit code and the JSON dump in the temporary folder.
TEST(LevelEndHost, TheFailPageShowsTheTimePlayedAndWhatItPays) {
  pf::test::TempDir d("pinfish-fail");
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 3 --seconds 9 --script " PINFISH_SOURCE_DIR
                                               "/assets/levels/level_003.fail --data-dir " + d.str() +
                                               " --dump-state " + (d / "s.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  // With exceptions turned off, a broken dump comes back as a discarded value, so the next line
  // reports it as a plain failure.
  nlohmann::json s = nlohmann::json::parse(pf::test::ReadFile(d / "s.json"), nullptr, false);
  ASSERT_FALSE(s.is_discarded());
  ASSERT_EQ(s["statics"]["UIHandlerBase.currentPageIndex"], 1) << "the level was lost";
  std::string score, coins, time;
  // Texts are keyed by object path and matched by part of it. A row that is absent leaves its
  // string empty, and the comparison below fails.
  for (auto& [path, text] : s["texts"].items()) {
    if (path.find("FailScoreRow/Value") != std::string::npos) score = text;
    if (path.find("FailCoinsRow/Value") != std::string::npos) coins = text;
    if (path.find("FailTimeRow/Value") != std::string::npos) time = text;
  }
  EXPECT_EQ(score, "0");
  EXPECT_EQ(coins, "0") << "a plain loss pays nothing";
  // Adding 0.5 before the cut to int rounds to the nearest second: 8.6 becomes 9, 8.4 becomes 8.
  const int played = s["statics"]["Timer.timeSpend"].get<double>() + 0.5;
  EXPECT_EQ(time, std::to_string(played) + " Sec");
  EXPECT_GT(played, 0);
}

}  // namespace
