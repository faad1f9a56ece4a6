// The advert-side pieces as a player reaches them in the shipped executable: the advertising
// test menu with its director and controller, the controller's notifications (sounds held
// while an advert is up, results in the bookkeeping), the exit panel's advert, and button
// actions that the configuration document's AdIn pages turn into interstitials.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "LocalHttpServer.h"
#include "support/TestSupport.h"

namespace {

using pf::test::RunPinfish;
using pf::test::TempDir;

nlohmann::json Play(const TempDir& d, const std::string& args, const std::string& script) {
  {
    std::ofstream f(d / "s.txt");
    f << script;
  }
  std::remove((d / "s.json").c_str());
  pf::test::RunResult r = RunPinfish("--headless " + args + " --script " + (d / "s.txt") + " --data-dir " + d.str() +
                                     " --dump-state " + (d / "s.json"));
  EXPECT_EQ(r.code, 0) << r.out;
  std::ifstream f(d / "s.json");
  std::stringstream ss;
  ss << f.rdbuf();
  nlohmann::json j = nlohmann::json::parse(ss.str(), nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << args;
  return j;
}

bool Opened(const nlohmann::json& s, const std::string& url) {
  for (const auto& r : s["os"]["requests"])
    if (r.get<std::string>().find(url) != std::string::npos) return true;
  return false;
}

std::string Log(const TempDir& d) { return pf::test::ReadFile(d / "pinfish.log"); }

TEST(AdvertPiecesHost, TheTestMenusVideoPaysThroughItsOwnDirectorWithTheSoundsHeldMeanwhile) {
  // Started on its own: the menu's director and controller are the scene's.
  TempDir d("pinfish-ads");
  nlohmann::json during = Play(d, "--scene AdsTestMenu --seconds 5", "2.0 tap WatchVideoBtn\n");
  EXPECT_EQ(during["statics"]["AdManager.lastPageReported"], 0) << "the menu reported itself";
  EXPECT_EQ(during["statics"]["AdSoundHold.held"], true) << "the video has the screen: the scene is quiet";
  EXPECT_EQ(during["statics"]["AdController.IsAdmobBannerAdLoaded"], true) << "the banner's result reached the bookkeeping";

  TempDir d2("pinfish-ads");
  nlohmann::json after = Play(d2, "--scene AdsTestMenu --seconds 22", "2.0 tap WatchVideoBtn\n19.0 tap Close\n");
  EXPECT_EQ(after["statics"]["AdSoundHold.held"], false) << "closed: the sounds are back";
  EXPECT_EQ(after["statics"]["AdController.rewardsEarned"], 1);
  EXPECT_EQ(after["settings"]["MyCoins"]["value"], 1100);
  EXPECT_EQ(after["texts"]["Canvas/Coins"], "Coins:1100");
  EXPECT_EQ(after["statics"]["PopUpArbiter.current"], "coins added");

  // A video skipped before its end: no coins, no reward, the sounds back all the same.
  TempDir d3("pinfish-ads");
  nlohmann::json skipped = Play(d3, "--scene AdsTestMenu --seconds 8", "2.0 tap WatchVideoBtn\n4.0 tap Close\n");
  EXPECT_EQ(skipped["statics"]["AdSoundHold.held"], false);
  EXPECT_EQ(skipped["statics"]["AdController.rewardsEarned"], 0);
  EXPECT_FALSE(skipped["settings"].contains("MyCoins"));
}

TEST(AdvertPiecesHost, TheCheckPageReachesTheSlotsTheGameNeverShows) {
  TempDir d("pinfish-ads");
  nlohmann::json s = Play(d, "--scene AdsTestMenu --seconds 6", "1.0 tap AdsCheckButtonClickBtn\n1.1 scene\n2.0 tap Left_ShowBannerAdBtn\n");
  EXPECT_EQ(s["scene"], "AdsCheckPage");
  const std::string log = Log(d);
  EXPECT_NE(log.find("banner loaded"), std::string::npos) << log;
  EXPECT_EQ(log.find("the target of"), std::string::npos) << "every notification found its listener:\n" << log;
}

TEST(AdvertPiecesHost, TheExitPanelsAdvertLeadsToTheMakersGamesButNotInANewPlayersFirstMinutes) {
  // A returning player in the menu (once the start's app-open advert is closed): the advert is
  // on the panel and a tap opens the record's link.
  TempDir d("pinfish-ads");
  ASSERT_EQ(RunPinfish("settings set challangesDone int 7 --data-dir " + d.str()).code, 0);
  nlohmann::json s = Play(d, "--seconds 12", "0.1 scene\n6.0 tap Close\n7.0 key escape\n8.0 tap ExitAd\n");
  EXPECT_EQ(s["scene"], "MenuScene");
  EXPECT_EQ(s["texts"]["ShellCanvas/ExitPanel/ExitAd/Name"], "BUBBLE REEF");
  EXPECT_TRUE(Opened(s, "developer?id=Pinfish+Games")) << s["os"]["requests"];
  EXPECT_EQ(s["os"]["quit"], false);

  // A first start: the panel has no advert (and its log says why).
  TempDir d2("pinfish-ads");
  nlohmann::json n = Play(d2, "--seconds 6", "0.1 scene\n2.0 key escape\n");
  EXPECT_EQ(n["scene"], "MainGame_New");
  EXPECT_TRUE(n["texts"].contains("ShellCanvas/ExitPanel/Panel/Title"));
  EXPECT_FALSE(n["texts"].contains("ShellCanvas/ExitPanel/ExitAd/Name"));
  EXPECT_NE(Log(d2).find("exit panel: the advert waits"), std::string::npos);
}

TEST(AdvertPiecesHost, ButtonActionsRunTheRequestCycleAndTheDocumentsAdInPagesPickTheirInterstitials) {
  // The menu's PLAY (action 1) may show an interstitial only where the document says so.
  LocalHttpServer server;
  server.Set("/com.pinfish.game.xml",
             {200,
              R"(<GameData AdIn="1"><AdType RotationType="1" RotationRewardType="1_2"/>)"
              R"(<AdIn pages="0_1_0_0_0_0_0_0_0" BannerAdPages="1_1_1_1_1_1_1_1_1_1" AdsOn="1" MenuAdOn="0"/></GameData>)",
              0, false, "", "text/xml"});
  // In the menu scene: the start's app-open advert and the seven-day reward are closed as a
  // player closes them (a tap on an absent control does nothing), then PLAY.
  const std::string script =
      "0.1 scene\n5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n"
      "10.5 tap PlayBtn\n";
  TempDir d("pinfish-ads");
  ASSERT_EQ(RunPinfish("settings set challangesDone int 7 --data-dir " + d.str()).code, 0);
  nlohmann::json on = Play(d, "--config-server " + server.Url("/") + " --seconds 16", script);
  EXPECT_EQ(on["scene"], "MainGame_New");
  EXPECT_EQ(on["statics"]["PopUpArbiter.current"], "interstitial") << Log(d);
  // The launch was the first action: one request cycle over the document's two networks.
  EXPECT_EQ(on["statics"]["AdController.rewardAttempts"], nlohmann::json::parse(R"(["first network", "second network"])"));
  EXPECT_NE(Log(d).find("action report 1 "), std::string::npos);

  // Without the document PLAY is reported the same and shows nothing.
  TempDir d2("pinfish-ads");
  ASSERT_EQ(RunPinfish("settings set challangesDone int 7 --data-dir " + d2.str()).code, 0);
  nlohmann::json off = Play(d2, "--seconds 16", script);
  EXPECT_EQ(off["scene"], "MainGame_New");
  EXPECT_NE(off["statics"]["PopUpArbiter.current"], "interstitial");
  EXPECT_NE(Log(d2).find("action report 1 "), std::string::npos);
  EXPECT_EQ(off["statics"]["AdController.rewardAttempts"], nlohmann::json::parse(R"(["first network"])"));

  // A level picked on the level list is its own action (2), with the level picked.
  TempDir d3("pinfish-ads");
  ASSERT_EQ(RunPinfish("settings set challangesDone int 23 --data-dir " + d3.str()).code, 0);
  Play(d3, "--seconds 14",
       "0.1 scene\n5.5 tap Close\n6 tap CloseBtn\n7 tap Close\n7.5 tap CloseBtn\n9 tap Close\n9.5 tap CloseBtn\n"
       "10.5 tap LevelsBtn\n12 tap Level21\n");
  EXPECT_NE(Log(d3).find("action report 2 level 21 "), std::string::npos) << Log(d3);
}

}  // namespace
