// The gift page of the shipped level scene through the real executable: pause, GIFT, CLAIM
// pays the free 500 coins once and moves the stored cycle on to the fish gift.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

TEST(GiftPagesHost, ThePausePageGiftControlPaysTheFreeCoinsOnce) {
  pf::test::TempDir dir("pinfish-gift");
  pf::test::WriteFile(dir / "gift.script",
                      "1.0 tap PauseBtn\n2.0 tap GiftPageBtn\n3.0 tap ClaimFreeBtn\n"
                      "5.0 tap GiftPageBtn\n6.0 tap ClaimWatchBtn\n");
  pf::test::RunResult r = pf::test::RunPinfish("--headless --level 3 --seconds 7 --script " + (dir / "gift.script") +
                                               " --data-dir " + dir.str() + " --dump-state " + (dir / "s.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json s = nlohmann::json::parse(pf::test::ReadFile(dir / "s.json"), nullptr, false);
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["settings"]["totalCoins"]["value"], 500);
  EXPECT_EQ(s["settings"]["GiftRewardIndex"]["value"], 1) << "the next gift is a fish";
  // The second opening offers a fish for a video; no video is ready headless, nothing changes.
  EXPECT_EQ(s["texts"]["OffersCanvas/Gift/Page/PopUp/TitleTxt"], "GET A SPECIAL FISH") << s["texts"].dump();
}

// The director's gift box after level 3 in a plain start: the video opens it, the coins-added
// pop-up offers an amount of the shipped list and the plain claim credits it with the extra
// reward and its toast.
TEST(GiftPagesHost, TheGiftBoxAfterLevelThreeCreditsItsCoinsThroughTheCoinsPopUp) {
  pf::test::TempDir dir("pinfish-giftbox");
  ASSERT_EQ(pf::test::RunPinfish("settings set challangesDone int 3 --data-dir " + dir.str()).code, 0);
  // The app-open advert and the seven-day page come first; level 3 is won at about 16 s, and
  // the rate pop-up (due for level 4) is closed before the level-complete page goes on.
  pf::test::WriteFile(dir / "box.script",
                      "0.1 scene\n8 tap Close\n9 tap ClaimBtn\n12 tap Pin1\n14 tap Pin1\n19 tap CloseBtn\n"
                      "29 tap ContinueBtn\n46 tap Close\n50 tap ClaimBtn\n");
  pf::test::RunResult r = pf::test::RunPinfish("--headless --quick-start --seconds 53 --script " + (dir / "box.script") +
                                               " --data-dir " + dir.str() + " --dump-state " + (dir / "s.json"));
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json s = nlohmann::json::parse(pf::test::ReadFile(dir / "s.json"), nullptr, false);
  ASSERT_FALSE(s.is_discarded());
  // The toast strip still shows the credit just after the claim (script times count from the
  // level scene, --seconds from the start).
  const std::string toast = s["texts"].value("ShellCanvas/Toast/Text", std::string());
  ASSERT_NE(toast.find(" coins added successfully"), std::string::npos) << s["texts"].dump();
  const int credited = std::stoi(toast);
  // An amount of the shipped list (100 to 300 in fifties) and 100 more for every pop-up credit.
  const int offered = credited - 100;
  EXPECT_TRUE(offered >= 100 && offered <= 300 && offered % 50 == 0) << credited;
  EXPECT_GT(s["settings"]["totalCoins"]["value"].get<int>(), credited) << "level 3's pay and the gift";
  bool shown = false;
  for (auto& [path, text] : s["texts"].items()) shown = shown || path.find("OffersCanvas/CoinsAdded") != std::string::npos;
  EXPECT_FALSE(shown) << "the pop-up closed with the claim";
}

// The welcome gift waits for the end of a new player's first level: nothing covers the level,
// the gift comes with its end page, its claim pays nothing and closes it, and it comes once.
TEST(GiftPagesHost, TheWelcomeGiftComesAtTheEndOfTheFirstLevelOnce) {
  pf::test::TempDir dir("pinfish-welcome");
  pf::test::WriteFile(dir / "welcome.script", "0.2 scene\n1.5 tap Pin1\n11.8 tap ClaimBtn\n");
  const std::string claim = "WelcomeCanvas/WelcomeGift/Page/PopUp/ClaimBtn/Label";
  auto run = [&](double seconds, bool fresh) {
    if (fresh) std::filesystem::remove(dir / "settings.db");
    pf::test::RunResult r = pf::test::RunPinfish("--headless --seconds " + std::to_string(seconds) + " --script " +
                                                 (dir / "welcome.script") + " --data-dir " + dir.str() +
                                                 " --dump-state " + (dir / "s.json"));
    EXPECT_EQ(r.code, 0) << r.out;
    return nlohmann::json::parse(pf::test::ReadFile(dir / "s.json"), nullptr, false);
  };
  nlohmann::json playing = run(5, true);
  ASSERT_FALSE(playing.is_discarded());
  EXPECT_EQ(playing["scene"], "MainGame_New");
  EXPECT_FALSE(playing["texts"].contains(claim)) << "nothing covers the first level";
  nlohmann::json ended = run(13, true);
  EXPECT_EQ(ended["statics"]["UIHandlerBase.currentPageIndex"], 2);
  EXPECT_TRUE(ended["texts"].contains(claim)) << ended["texts"].dump();
  nlohmann::json claimed = run(20, true);
  EXPECT_FALSE(claimed["texts"].contains(claim));
  std::string levelCoins;
  for (auto& [path, text] : claimed["texts"].items())
    if (path.find("CompleteCoinsRow/Value") != std::string::npos) levelCoins = text;
  ASSERT_FALSE(levelCoins.empty());
  EXPECT_EQ(claimed["settings"]["totalCoins"]["value"], std::stoi(levelCoins))
      << "the claim pays nothing: the wallet holds the level's coins";
  nlohmann::json again = run(13, false);  // the same player's next run
  EXPECT_FALSE(again["texts"].contains(claim)) << "the gift comes once";
}

// The menu's own row reaches the same pages: GIFT pays the free coins once and the menu's
// balance follows; SPECIAL and FREE COINS open their pages in the menu scene.
TEST(GiftPagesHost, TheMenuRowOpensTheGiftPagesAndTheGiftPaysOnce) {
  pf::test::TempDir dir("pinfish-menugift");
  pf::test::WriteFile(dir / "menu.script",
                      "1.0 tap GiftPageBtn\n2.0 tap ClaimFreeBtn\n4.0 tap SpecialBtn\n"
                      "5.0 tap BackBtn\n7.0 tap FreeCoinsBtn\n");
  auto run = [&](double seconds) {
    pf::test::RunResult r = pf::test::RunPinfish("--headless --scene MenuScene --seconds " + std::to_string(seconds) +
                                                 " --script " + (dir / "menu.script") + " --data-dir " + dir.str() +
                                                 " --dump-state " + (dir / "s.json"));
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out.find("no object"), std::string::npos) << r.out;
    std::filesystem::remove(dir / "settings.db");
    return nlohmann::json::parse(pf::test::ReadFile(dir / "s.json"), nullptr, false);
  };
  nlohmann::json special = run(4.5);
  ASSERT_FALSE(special.is_discarded());
  EXPECT_TRUE(special["texts"].contains("OffersCanvas/SpecialRewards/Page/PopUp/Title")) << special["texts"].dump();
  nlohmann::json s = run(8);
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["scene"], "MenuScene");
  EXPECT_EQ(s["settings"]["totalCoins"]["value"], 500);
  EXPECT_EQ(s["settings"]["GiftRewardIndex"]["value"], 1);
  EXPECT_EQ(s["texts"]["Canvas/MenuPage/Coins/Amount"], "500") << s["texts"].dump();
  EXPECT_FALSE(s["texts"].contains("OffersCanvas/SpecialRewards/Page/PopUp/Title")) << "closed by its BackBtn";
  EXPECT_TRUE(s["texts"].contains("OffersCanvas/FreeCoins/Page/PopUp/Title")) << s["texts"].dump();
}
