// What the level scene's last pages give a player, by taps on the headless executable: a level's
// coins paid however quickly NEXT is tapped, the bonus round's own end page (what the seconds left paid, NEXT, the fish progress as the store view),
// the pause help's PLAY back into the level, and the moves shown while playing.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/TestSupport.h"

using nlohmann::json;

namespace {

class BonusStoreHost : public ::testing::Test {
 protected:
  // Level 10 won and NEXT, then the bonus round (level 11) won; times after it count from its
  // last pull: At(k) in its scene, Total(k) as the run's length.
  double bonusEnd = 0, scene2 = 0;
  const std::string kBonus = pf::test::BonusRoundScript(&bonusEnd, &scene2);
  double Total(double k) const { return scene2 + bonusEnd + k; }
  std::string Tap(double k, const std::string& what) const {
    return std::to_string(bonusEnd + k) + " tap " + what + "\n";
  }
  json Run(int level, double seconds, const std::string& script, const std::string& setting = "") {
    pf::test::TempDir data("pinfish-bonus-run");
    if (!setting.empty()) pf::test::RunPinfish("settings set " + setting + " --data-dir " + data.str());
    pf::test::WriteFile(data.path() / "s.script", script);
    const std::string dump = data / "s.json";
    pf::test::RunResult r = pf::test::RunPinfish("--level " + std::to_string(level) + " --headless --quick-start --seconds " +
                                                     std::to_string(seconds) + " --size 720x1280 --data-dir " + data.str() +
                                                     " --script " + (data / "s.script") + " --dump-state " + dump,
                                                 pf::test::Stderr::Keep);
    EXPECT_EQ(r.code, 0) << r.out;
    std::ifstream f(dump);
    json doc = json::parse(f, nullptr, false);
    return doc.is_discarded() ? json::object() : doc;
  }
  static bool Tappable(const json& doc, const std::string& name) {
    for (const json& b : doc["screen"]["buttons"])
      if (b.value("name", "") == name && b.value("hit", "") == b.value("path", "")) return true;
    return false;
  }
  static int Coins(const json& doc) { return doc["settings"].value("totalCoins", json::object()).value("value", 0); }
  static std::string Text(const json& doc, const std::string& path) { return doc["texts"].value("Canvas/" + path, ""); }
};

// The level-complete page's coins are the player's as soon as the page is up: a NEXT tapped
// before they have flown to the wallet pays the same as one tapped after.
TEST_F(BonusStoreHost, ANextTappedBeforeTheCoinsFlyStillPaysThem) {
  double last = 0;
  const std::string solution = pf::test::SolutionScript(10, &last);
  auto after = [&](double k) { return solution + std::to_string(last + k) + " tap NextBtn\n"; };
  json early = Run(10, last + 15, after(8), "MenuActivated int 1");
  json late = Run(10, last + 15, after(12), "MenuActivated int 1");
  ASSERT_TRUE(early.contains("statics"));
  EXPECT_EQ(early["statics"]["LevelSelectionHandler.currentLevel"], 11) << "NEXT was taken";
  EXPECT_GT(Coins(late), 0);
  EXPECT_EQ(Coins(early), Coins(late));
}

// The won bonus round shows page 5, not the level-complete page: the seconds left, the coins
// they earned (paid once, as shown), NEXT and the fish progress; NEXT plays level 12 as a
// plain level.
TEST_F(BonusStoreHost, AWonBonusRoundShowsWhatItPaysAndLeadsOn) {
  json early = Run(10, Total(4.5), kBonus);  // page 5 just up, its coins not yet paid
  json page = Run(10, Total(8.5), kBonus);
  ASSERT_TRUE(page.contains("statics"));
  EXPECT_EQ(page["statics"]["LevelSelectionHandler.currentLevel"], 11);
  EXPECT_EQ(page["statics"]["UIHandlerBase.currentPageIndex"], 5);
  EXPECT_TRUE(Tappable(page, "NextBtn"));
  EXPECT_TRUE(Tappable(page, "StoreBtn"));
  EXPECT_EQ(page["statics"]["PopUpArbiter.current"], "");
  const std::string left = Text(page, "Page5/Rows/BonusTimeRow/Value");
  const std::string paid = Text(page, "Page5/Rows/BonusCoinsRow/Value");
  ASSERT_EQ(paid.rfind('+', 0), 0u) << paid;
  const int seconds = std::stoi(left);
  EXPECT_GT(seconds, 0);
  EXPECT_EQ(std::stoi(paid.substr(1)), 100 + 10 * seconds);
  EXPECT_EQ(Coins(page) - Coins(early), std::stoi(paid.substr(1)));

  // A player this far has reached the menu once: NEXT stays in the level scene.
  json next = Run(10, Total(13.5), kBonus + Tap(8, "NextBtn"), "MenuActivated int 1");
  EXPECT_EQ(next["statics"]["LevelSelectionHandler.currentLevel"], 12);
  EXPECT_EQ(next["statics"]["GameManager.isBonusLevel"], false);
  EXPECT_EQ(next["statics"]["GameManager.gameActive"], true);
  EXPECT_EQ(next["settings"]["challangesDone"]["value"], 12);
  EXPECT_EQ(Coins(next), Coins(page)) << "nothing paid twice";
}

// FISH PROGRESS opens page 6 as the store view: no claim that a fish waits, the levels to the
// next one, BACK in place of "Later"; the fish page from there comes back to it, and BACK
// returns to page 5 as it was.
TEST_F(BonusStoreHost, TheStoreViewTellsTheFishProgressAndReturnsToThePageItCameFrom) {
  const std::string store = kBonus + Tap(8, "StoreBtn");
  json view = Run(10, Total(10.5), store);
  EXPECT_EQ(view["statics"]["UIHandlerBase.currentPageIndex"], 6);
  EXPECT_EQ(Text(view, "Page6/Panel/Title"), "FISH PROGRESS");
  const std::string info = Text(view, "Page6/Panel/Info");
  EXPECT_NE(info.find("Only your first fish so far"), std::string::npos) << info;
  // Level 10 and the bonus round after it, both first wins, counted towards the next fish.
  EXPECT_NE(info.find("Next fish in 3 levels"), std::string::npos) << info;
  EXPECT_EQ(info.find("waiting"), std::string::npos) << info;
  EXPECT_TRUE(Tappable(view, "BackBtn"));
  EXPECT_FALSE(Tappable(view, "LaterBtn"));
  EXPECT_EQ(view["statics"]["PopUpArbiter.current"], "new fish") << "the view counts as the one overlay";

  json fish = Run(10, Total(13.5), store + Tap(10.5, "SeeBtn") + Tap(12, "CloseBtn"));
  EXPECT_EQ(Text(fish, "Page6/Panel/Title"), "FISH PROGRESS");
  EXPECT_TRUE(Tappable(fish, "BackBtn")) << "the fish page's X goes back to the store view";
  EXPECT_EQ(fish["statics"]["GameManager.gameActive"], false) << "no play behind a finished level";

  json back = Run(10, Total(16), store + Tap(10.5, "SeeBtn") + Tap(12, "CloseBtn") + Tap(13.5, "BackBtn"));
  EXPECT_EQ(back["statics"]["UIHandlerBase.currentPageIndex"], 5);
  EXPECT_TRUE(Tappable(back, "NextBtn"));
  EXPECT_EQ(Text(back, "Page5/Rows/BonusCoinsRow/Value"), Text(Run(10, Total(8.5), kBonus), "Page5/Rows/BonusCoinsRow/Value"));
  EXPECT_EQ(back["statics"]["PopUpArbiter.current"], "");
}

// PLAY on the pause page's how-to-play goes back into the level unpaused: the clock runs and a
// pull counts as a move; a second tap on the way changes nothing.
TEST_F(BonusStoreHost, PlayFromThePauseHelpResumesTheLevelAndMovesAreShown) {
  const std::string help = "2 tap PauseBtn\n3.5 tap HelpBtn\n5 tap HelpPlayBtn\n5.2 tap HelpPlayBtn\n";
  json resumed = Run(1, 7.5, help);
  EXPECT_EQ(resumed["statics"]["UIHandlerBase.currentPageIndex"], 0);
  EXPECT_EQ(resumed["statics"]["GameManager.isPause"], false);
  EXPECT_TRUE(Tappable(resumed, "PauseBtn"));
  EXPECT_FALSE(Tappable(resumed, "GotItBtn"));
  EXPECT_EQ(Text(resumed, "InGame/ScoreTxt"), "");
  json later = Run(1, 9.5, help);
  EXPECT_NE(Text(later, "InGame/Clock"), Text(resumed, "InGame/Clock")) << "the clock runs again";

  json pulled = Run(1, 8.3, help + "8 tap Pin1\n");
  EXPECT_EQ(Text(pulled, "InGame/ScoreTxt"), "MOVES 1");
  // Once the level is won its stars come up in that row: the moves go.
  EXPECT_EQ(Text(Run(1, 8.8, help + "8 tap Pin1\n"), "InGame/ScoreTxt"), "");
  // The pause page opened again shows itself, not the closed help.
  json again = Run(1, 10, help + "8 tap PauseBtn\n");
  EXPECT_TRUE(Tappable(again, "ResumeBtn"));
  EXPECT_FALSE(Tappable(again, "GotItBtn"));
}

}  // namespace
