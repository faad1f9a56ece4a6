// The chest page through the real executable: three keys stored, level 1 won, the chest button
// and three chests tapped; the store ends with the three prizes and no keys, and the back
// button returns to the level-complete display.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/TestSupport.h"

namespace {

TEST(ChestPageHost, ThreeKeysAWonLevelAndThreeChestsCreditThreePrizes) {
  pf::test::TempDir dir("pinfish-chests");
  ASSERT_EQ(pf::test::RunPinfish("settings set _keysCollected int 3 --data-dir " + dir.str()).code, 0);
  {
    std::ofstream s(dir / "chests.script");
    s << "1.5 tap Pin1\n13 tap ChestBtn\n15 tap Chest1\n16 tap Chest3\n17 tap Chest5\n18 tap Chest2\n21 tap BackBtn\n";
  }
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 1 --seconds 25 --script " + (dir / "chests.script") +
                                               " --data-dir " + dir.str() + " --dump-state " + (dir / "s.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  std::ifstream f(dir / "s.json");
  std::stringstream ss;
  ss << f.rdbuf();
  nlohmann::json s = nlohmann::json::parse(ss.str(), nullptr, false);
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["settings"]["_keysCollected"]["value"], 0);
  EXPECT_EQ(s["statics"]["ChestHandler.chestsOpen"], 3) << "the fourth tap opens nothing";
  // The prizes are on the chests' labels; the wallet holds them (and the level's own payout, if any).
  int prizes = 0, opened = 0;
  for (auto& [path, text] : s["texts"].items()) {
    if (path.find("/Chests/") == std::string::npos || path.find("prizeTxt") == std::string::npos) continue;
    if (text.get<std::string>().empty()) continue;
    int p = std::stoi(text.get<std::string>());
    EXPECT_EQ(p % 10, 0) << path;
    EXPECT_GE(p, 100) << path;
    EXPECT_LE(p, 490) << path;
    prizes += p;
    ++opened;
  }
  EXPECT_EQ(opened, 3);
  const int coins = s["settings"]["totalCoins"]["value"];
  EXPECT_GE(coins, prizes);
  // Back on the level-complete display, without the chest button now that the keys are spent.
  EXPECT_EQ(s["statics"]["UIHandlerBase.currentPageIndex"], 2);
  bool complete = false, chestButton = false;
  for (auto& [path, text] : s["texts"].items()) {
    complete = complete || text == "LEVEL COMPLETE";
    chestButton = chestButton || path.find("ChestBtn") != std::string::npos;
  }
  EXPECT_TRUE(complete);
  EXPECT_FALSE(chestButton);
}

}  // namespace
