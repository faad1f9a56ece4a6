// The executable against a configuration server on 127.0.0.1: the state dump
// shows the record as the document left it, and the first scene follows the
// stored level.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "LocalHttpServer.h"
#include "support/TestSupport.h"

namespace {

// Returns the exit code of the executable, or -1 when it did not exit by itself, for example when
// a signal ended it. The command goes through the shell, which splits args at spaces, and its
// output is thrown away, so a failing run shows only as a code.
int RunPinfish(const std::string& args) {
  std::string cmd = std::string(PINFISH_BINARY) + " " + args + " >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The member path hides the base's path() function, so the tests write d.path without brackets. It
// is a reference to the base's own path, bound after the base has been constructed.
struct TempDir : pf::test::TempDir {
  TempDir() : pf::test::TempDir("pinfish-config") {}
  const std::filesystem::path& path = pf::test::TempDir::path();
};

// Parses with exceptions off: a missing, empty or broken dump gives a discarded value instead of a
// throw.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return nlohmann::json::parse(ss.str(), nullptr, false);
}

TEST(ConfigHost, AServedDocumentShowsInTheDumpAndTheStoredLevelPicksTheFirstScene) {
  LocalHttpServer server;
  server.Set("/com.pinfish.game.xml",
             {200,
              R"(<GameData PopUpLvls="1" AdIn="1"><PopUpLvls RateInLvls="3_7" ShareInLvls="9" GiftInLvls="5" GiftCoins="200"/>)"
              R"(<AdType RotationType="1_2" RotationRewardType="2_1"/>)"
              R"(<AdIn pages="0_0_0_0_1_0_0_0_0" BannerAdPages="1_0_0_0_0_0_0_0_0_0" AdsOn="1" MenuAdOn="1"/></GameData>)",
              0, false, "", "text/xml"});
  TempDir d;
  ASSERT_EQ(RunPinfish("--headless --config-server " + server.Url("/") + " --seconds 25 --data-dir " + d.path.string() +
                       " --dump-state " + (d / "s.json")),
            0);
  nlohmann::json s = ReadJson(d / "s.json");
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["scene"], "MainGame_New");
  EXPECT_EQ(s["statics"]["XMLReader.IsXmlDataLoaded"], true);
  const nlohmann::json& c = s["config"];
  EXPECT_EQ(c["RatingPopInLevels"], nlohmann::json::parse("[3, 7]"));
  EXPECT_EQ(c["SharingPopInLevels"], nlohmann::json::parse("[9]"));
  EXPECT_EQ(c["RotationVideoAdsList"], nlohmann::json::parse("[2, 1]"));
  EXPECT_EQ(c["GiftBoxCoinsList"].size(), 25u) << "the designers' five and twenty from the document";
  // One entry for each of the nine underscore-separated flags in pages. The banner flags work by
  // position too: "1_0_..." makes entry 0 active and entry 1 not.
  EXPECT_EQ(c["M_Ad_ButtonAction"].size(), 9u);
  EXPECT_EQ(c["M_Ad_BannerAtPage"][0]["IsActive"], true);
  EXPECT_EQ(c["M_Ad_BannerAtPage"][1]["IsActive"], false);
  EXPECT_TRUE(c.contains("AdStartFromlvl") && c.contains("MgLinkToList") && c.contains("CurrentVersion"));
  // Counted before the second run below, which asks the same server again.
  EXPECT_EQ(server.Hits("/com.pinfish.game.xml"), 1);

  // A player on level 7 starts in the menu scene (or, in a build without one, the level scene).
  TempDir d2;
  // A separate process stores the level in the data directory, so the next run must read it back
  // from disk.
  ASSERT_EQ(RunPinfish("settings set challangesDone int 7 --data-dir " + d2.path.string()), 0);
  ASSERT_EQ(RunPinfish("--headless --config-server " + server.Url("/") + " --seconds 25 --data-dir " +
                       d2.path.string() + " --dump-state " + (d2 / "s.json")),
            0);
  nlohmann::json s2 = ReadJson(d2 / "s.json");
  bool menuExists = std::filesystem::exists(std::string(PINFISH_SOURCE_DIR) + "/assets/scenes/MenuScene.json");
  EXPECT_EQ(s2["scene"], menuExists ? "MenuScene" : "MainGame_New");
  EXPECT_EQ(s2["config"]["RatingPopInLevels"], nlohmann::json::parse("[3, 7]"));
}

// Exit code 2 is expected for both options, with file: and ftp: standing for schemes other than
// http and https.
TEST(ConfigHost, OnlyWebAddressesAreAcceptedForTheServers) {
  TempDir d;
  EXPECT_EQ(RunPinfish("--headless --seconds 1 --config-server file:///etc --data-dir " + d.path.string()), 2);
  EXPECT_EQ(RunPinfish("--headless --seconds 1 --geo-url ftp://x --data-dir " + d.path.string()), 2);
}

}  // namespace
