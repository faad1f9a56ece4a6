// The chest page through the real executable: three keys stored, level 1 won, the chest button
// and three chests tapped; the store ends with the three prizes and no keys, and the back
// button returns to the level-complete display.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/TestSupport.h"

namespace {

nlohmann::json Play(const pf::test::TempDir& dir, const std::string& script, double seconds) {
  pf::test::WriteFile(dir / "keys.script", script);
  std::filesystem::remove(dir / "settings.db");
  EXPECT_EQ(pf::test::RunPinfish("settings set _keysCollected int 3 --data-dir " + dir.str()).code, 0);
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 1 --seconds " + std::to_string(seconds) +
                                               " --script " + (dir / "keys.script") + " --data-dir " + dir.str() +
                                               " --dump-state " + (dir / "s.json"));
  EXPECT_EQ(r.code, 0) << r.out;
  return nlohmann::json::parse(pf::test::ReadFile(dir / "s.json"), nullptr, false);
}

// Won at about 6 s; the level-complete page is up with its chest button from about 14 s.
const char* const kChests = "1.5 tap Pin1\n15 tap ChestBtn\n17 tap Chest1\n18 tap Chest3\n19 tap Chest5\n20 tap Chest2\n";

TEST(ChestPageHost, ThreeKeysAWonLevelAndThreeChestsCreditThreePrizes) {
  pf::test::TempDir dir("pinfish-chests");
  nlohmann::json s = Play(dir, kChests, 22.5);
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["settings"]["_keysCollected"]["value"], 0);
  EXPECT_EQ(s["statics"]["ChestHandler.chestsOpen"], 3) << "the fourth tap opens nothing";
  int prizes = 0, opened = 0;
  for (auto& [path, text] : s["texts"].items()) {
    if (path.find("/Chests/") == std::string::npos || path.find("prizeTxt") == std::string::npos) continue;
    if (text.get<std::string>().empty()) continue;  // a closed chest
    int p = std::stoi(text.get<std::string>());
    EXPECT_EQ(p % 10, 0) << path;
    EXPECT_GE(p, 100) << path;
    EXPECT_LE(p, 490) << path;
    prizes += p;
    ++opened;
  }
  EXPECT_EQ(opened, 3);
  std::string total;
  for (auto& [path, text] : s["texts"].items())
    if (path.find("Reward/RewardTxt") != std::string::npos) total = text;
  EXPECT_EQ(total, std::to_string(prizes)) << "the reward line shows the three prizes together";
  // The wallet holds the level's payout and the three prizes, all credited by now.
  const int coins = s["settings"]["totalCoins"]["value"];
  EXPECT_GE(coins, prizes + 1);
  bool counterShowsIt = false;
  for (auto& [path, text] : s["texts"].items()) counterShowsIt = counterShowsIt || text == std::to_string(coins);
  EXPECT_TRUE(counterShowsIt) << "the balance label shows the balance itself";
}

TEST(ChestPageHost, BackReturnsToTheLevelCompleteDisplayWithoutTheChestButton) {
  pf::test::TempDir dir("pinfish-chests");
  nlohmann::json s = Play(dir, std::string(kChests) + "23 tap BackBtn\n", 32);
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["statics"]["UIHandlerBase.currentPageIndex"], 2);
  bool complete = false, chestButton = false;
  for (auto& [path, text] : s["texts"].items()) {
    complete = complete || text == "LEVEL COMPLETE";
    chestButton = chestButton || path.find("ChestBtn") != std::string::npos;
  }
  EXPECT_TRUE(complete);
  EXPECT_FALSE(chestButton) << "the keys are spent";

  // Long after the way back the page is as it was: nothing more was paid than before the way
  // back (the headless run is the same run up to there), and the score stayed.
  auto Row = [](const nlohmann::json& dump, const std::string& row) {
    for (auto& [path, text] : dump["texts"].items())
      if (path.find(row + "/Value") != std::string::npos) return text.get<std::string>();
    return std::string();
  };
  pf::test::TempDir before("pinfish-chests-before");
  nlohmann::json b = Play(before, kChests, 22.5);
  ASSERT_FALSE(b.is_discarded());
  EXPECT_EQ(s["settings"]["totalCoins"]["value"], b["settings"]["totalCoins"]["value"]) << "paid again";
  EXPECT_EQ(s["statics"]["GameManager.Score"], b["statics"]["GameManager.Score"]) << "the score was drawn again";
  EXPECT_EQ(Row(s, "CompleteScoreRow"), std::to_string(s["statics"]["GameManager.Score"].get<int>()));
}

// An eager player: the chest button tapped the moment the page opens, three chests in quick
// succession and BACK as soon as it can be reached. Every credit must land while the page it
// belongs to is on screen, with its amount shown there.
TEST(ChestPageHost, EveryPayoutLandsOnThePageThatShowsIt) {
  pf::test::TempDir dir("pinfish-chests-eager");
  const std::string eager = "1.5 tap Pin1\n11 tap ChestBtn\n13.2 tap ChestBtn\n14 tap Chest1\n14.3 tap Chest3\n"
                            "14.6 tap Chest5\n16.1 tap BackBtn\n";
  auto Coins = [](const nlohmann::json& d) { return d["settings"].value("totalCoins", nlohmann::json::object()).value("value", 0); };
  auto Text = [](const nlohmann::json& d, const std::string& part) {
    for (auto& [path, text] : d["texts"].items())
      if (path.find(part) != std::string::npos) return text.get<std::string>();
    return std::string("(none)");
  };
  // Before the level-complete page has paid its coins there is no chest button to tap.
  nlohmann::json early = Play(dir, eager, 11.5);
  ASSERT_FALSE(early.is_discarded());
  EXPECT_EQ(early["statics"]["UIHandlerBase.currentPageIndex"], 2);
  EXPECT_EQ(Text(early, "Chests/Page/Title"), "(none)") << "the chest page opened over unpaid coins";
  // The page's coins land on the page, its COINS row showing them; then the chest button comes.
  nlohmann::json paid = Play(dir, eager, 13.0);
  const int pageCoins = Coins(paid);
  EXPECT_GT(pageCoins, 0);
  EXPECT_EQ(Text(paid, "CompleteCoinsRow/Value"), std::to_string(pageCoins));
  // BACK is not offered while the second and third prizes are on their way; the page stays.
  nlohmann::json waiting = Play(dir, eager, 16.3);
  EXPECT_NE(Text(waiting, "Chests/Page/Title"), "(none)") << "the chest page closed with prizes still to pay";
  nlohmann::json landed = Play(dir, eager, 17.0);
  const int prizes = std::stoi(Text(landed, "Reward/RewardTxt"));
  EXPECT_EQ(Coins(landed), pageCoins + prizes) << "every prize shown is paid on the page";
  EXPECT_EQ(Text(landed, "Counter/Coins"), std::to_string(pageCoins + prizes));
}

}  // namespace
