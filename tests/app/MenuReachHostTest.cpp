// What a returning player reaches from the shipped menu and pause page, by taps on the
// headless executable: the level list and its loading screen, the seven-day reward and the
// offline earnings in the menu (after the app-open and menu adverts, one at a time), and the
// pause page's help and links.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TestSupport.h"

using nlohmann::json;

namespace {

constexpr const char* kDay = "2027-01-04T09:00:00Z";
// The house app-open advert's close button grows in about six seconds after the start.
constexpr const char* kCloseAppOpen = "6.5 tap Close\n";

class MenuReachHost : public ::testing::Test {
 protected:
  pf::test::TempDir dir{"pinfish-menu-reach"};

  void Set(const std::string& what) { pf::test::RunPinfish("settings set " + what + " --data-dir " + dir.str()); }

  // One launch from the data directory as it is; the dump after `seconds`, and the log.
  json Run(double seconds, const std::string& script, const std::string& extra = "", std::string* log = nullptr) {
    pf::test::WriteFile(dir.path() / "s.script", script);
    const std::string dump = dir / "s.json";
    std::filesystem::remove(dump);
    pf::test::RunResult r = pf::test::RunPinfish(
        "--headless --quick-start --clock " + std::string(kDay) + " --seconds " + std::to_string(seconds) +
            " --size 720x1280 --data-dir " + dir.str() + " --script " + (dir / "s.script") + " --dump-state " + dump +
            " " + extra,
        pf::test::Stderr::Keep);
    EXPECT_EQ(r.code, 0) << r.out;
    if (log) *log = r.out;
    std::ifstream f(dump);
    json doc = json::parse(f, nullptr, false);
    return doc.is_discarded() ? json::object() : doc;
  }
  // A control of the dump that a tap at its centre reaches (null when there is none).
  static json Control(const json& doc, const std::string& name) {
    for (const json& b : doc["screen"]["buttons"])
      if (b.value("name", "") == name && b.value("hit", "") == b.value("path", "")) return b;
    return nullptr;
  }
  static int Stored(const json& doc, const char* key) { return doc["settings"][key]["value"].get<int>(); }
};

// LEVELS lists the whole campaign a page at a time, on the page of the newest open level;
// levels past the stored one are locked; an open one plays behind the loading screen, and an
// earlier one is a replay: the stored progress stays.
TEST_F(MenuReachHost, LevelsListsTheCampaignAndAnOpenLevelPlaysWithoutLoweringProgress) {
  const int count = static_cast<int>(pf::test::ShippedLevels().size());
  ASSERT_GE(count, 24);
  const int stored = 23, replay = 21;  // both on the second page of twenty
  Set("challangesDone int " + std::to_string(stored));
  // The seven-day reward follows the advert; its X leaves the day due.
  const std::string toLevels = std::string(kCloseAppOpen) + "8.5 tap CloseBtn\n9.5 tap LevelsBtn\n";
  json list = Run(11, toLevels);
  ASSERT_TRUE(list.contains("statics"));
  EXPECT_EQ(list["statics"]["LevelSelectionHandler.shownPage"], 1);
  EXPECT_EQ(list["texts"]["Canvas/LevelSelection/Nav/PageTxt"], "2 / " + std::to_string((count + 19) / 20));
  for (int n = 21; n <= std::min(count, 40); ++n) {
    const std::string name = "Level" + std::to_string(n);
    auto it = std::find_if(list["screen"]["buttons"].begin(), list["screen"]["buttons"].end(),
                           [&](const json& b) { return b.value("name", "") == name; });
    ASSERT_NE(it, list["screen"]["buttons"].end()) << name << " is not on the page";
    EXPECT_EQ((*it)["interactable"].get<bool>(), n <= stored) << name;
  }
  EXPECT_TRUE(Control(list, "PrevBtn").is_object());

  json played = Run(18, toLevels + "11 tap Level" + std::to_string(replay) + "\n");
  EXPECT_EQ(played["scene"], "MainGame_New");
  EXPECT_EQ(played["statics"]["LevelSelectionHandler.currentLevel"], replay);
  EXPECT_EQ(played["texts"]["Canvas/InGame/LevelTxt"], "LEVEL " + std::to_string(replay));
  EXPECT_EQ(Stored(played, "challangesDone"), stored);
  // The director counted each visit of the list (one a launch, from its default of 1).
  EXPECT_EQ(Stored(played, "LevelsPageNavigationCount"), 3);
}

// A returning player with the day's reward due: the app-open advert first, the seven-day page
// after it closes (never over it); the menu advert on the next menu report, and when it closes
// the reward left unclaimed is offered again.
TEST_F(MenuReachHost, TheMenuOffersTheSevenDayRewardAfterEachAdvertOneAtATime) {
  Set("challangesDone int 8");
  std::string log;
  json first = Run(8, kCloseAppOpen, "", &log);
  EXPECT_EQ(first["scene"], "MenuScene");
  EXPECT_EQ(first["statics"]["DailyRewardHandler.open"], true);
  EXPECT_EQ(first["statics"]["PopUpArbiter.current"], "daily reward");
  EXPECT_NE(log.find("daily reward waits its turn after \"app-open advert\""), std::string::npos) << log;

  // X on the reward, LEVELS and back: the menu advert; its close: the reward again.
  json after = Run(17, std::string(kCloseAppOpen) + "8.5 tap CloseBtn\n9.5 tap LevelsBtn\n11 tap BackBtn\n15.5 tap CloseBtn\n",
                   "", &log);
  const size_t advert = log.find("pop-up: menu advert opened");
  ASSERT_NE(advert, std::string::npos) << log;
  EXPECT_NE(log.find("pop-up: daily reward opened", advert), std::string::npos) << log;
  EXPECT_EQ(after["scene"], "MenuScene");
  EXPECT_EQ(after["statics"]["DailyRewardHandler.open"], true);
  EXPECT_EQ(after["statics"]["DailyRewardHandler.DayForReward"], 0);
  EXPECT_TRUE(Control(after, "ClaimBtn").is_object());
}

// Three hours away (and no seven-day reward due): the menu offers the offline earnings.
TEST_F(MenuReachHost, TheMenuOffersTheOfflineEarningsAfterHoursAway) {
  Set("challangesDone int 8");
  // Stamp of 2027-01-04 06:00 UTC: three hours before the run's clock. With it present the
  // first start stamps no daily time, which then counts as now.
  Set("OfflineEarningsLastTime string -8584025644854775808");
  json menu = Run(11, std::string(kCloseAppOpen) + "8.5 tap Claim\n");
  EXPECT_EQ(menu["scene"], "MenuScene");
  EXPECT_EQ(menu["statics"]["DailyRewardHandler.open"], false);
  // 200 an hour for three hours, and the director's 100 on every claim.
  EXPECT_EQ(Stored(menu, "totalCoins"), 700);
}

// The pause page's how-to-play panel opens and GOT IT closes it; once the menu has been
// reached, its links share the game and open its store page.
TEST_F(MenuReachHost, ThePausePageHelpsAndLinksOnceTheMenuIsReached) {
  Set("challangesDone int 4");
  const std::string pause = std::string(kCloseAppOpen) + "9 tap CloseBtn\n10 tap PauseBtn\n";
  json before = Run(12, pause);
  EXPECT_EQ(before["scene"], "MainGame_New");
  EXPECT_TRUE(Control(before, "ResumeBtn").is_object());
  EXPECT_TRUE(Control(before, "HelpBtn").is_object());
  EXPECT_TRUE(Control(before, "ShareBtn").is_null()) << "links before the menu was reached";

  Set("MenuActivated int 1");
  json help = Run(13.5, pause + "12 tap HelpBtn\n");
  EXPECT_TRUE(Control(help, "GotItBtn").is_object());
  EXPECT_TRUE(Control(help, "ResumeBtn").is_null()) << "the panel covers the page";
  json closed = Run(16.5, pause + "12 tap HelpBtn\n13.5 tap GotItBtn\n14 tap ShareBtn\n14.5 tap StorePageBtn\n");
  EXPECT_TRUE(Control(closed, "GotItBtn").is_null());
  EXPECT_TRUE(Control(closed, "ResumeBtn").is_object());
  EXPECT_NE(closed["os"]["clipboard"].get<std::string>().find("All New Exciting Game"), std::string::npos);
  const json& requests = closed["os"]["requests"];
  EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const json& r) {
    return r.get<std::string>().find("details?id=com.pinfish.game") != std::string::npos;
  })) << requests.dump();
}

}  // namespace
