// The headless host end to end: the real executable on a fresh data directory.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "game/ArrayPrefs.h"
#include "platform/store/settings.h"
#include "support/TestSupport.h"

namespace {

using pf::test::RunPinfish;
using pf::test::RunResult;

// Parsing is told not to throw: a missing, empty or malformed file comes back as a discarded
// value, which callers can test with is_discarded.
nlohmann::json ReadJson(const std::string& path) {
  std::ifstream f(path);
  std::stringstream ss;
  ss << f.rdbuf();
  return nlohmann::json::parse(ss.str(), nullptr, false);
}

TEST(HeadlessHost, FreshDataDirPlaysLevelOneAndDumpsItsState) {
  pf::test::TempDir tmp("pinfish-host");
  std::string d = tmp.str();
  RunResult r = RunPinfish("--headless --level 1 --seconds 2 --data-dir " + d + " --dump-state " + d + "/s.json");
  ASSERT_EQ(r.code, 0) << r.out;
  nlohmann::json s = ReadJson(d + "/s.json");
  ASSERT_FALSE(s.is_discarded());
  EXPECT_EQ(s["scene"], "MainGame_New");
  EXPECT_EQ(s["statics"]["GameManager.gameActive"], true);
  EXPECT_EQ(s["statics"]["LevelSelectionHandler.currentLevel"], 1);
  EXPECT_EQ(s["settings"]["challangesDone"]["kind"], "int");
  EXPECT_EQ(s["settings"]["challangesDone"]["value"], 1);
  bool found = false;
  // Searches by the text shown and not by object path, so moving the label in the scene does not
  // break the test.
  for (auto& [path, text] : s["texts"].items()) found = found || text == "LEVEL 1";
  EXPECT_TRUE(found);
  std::ifstream db(d + "/settings.db");
  EXPECT_TRUE(db.good());
}

TEST(HeadlessHost, StoredLevelTwoPlaysLayoutTwo) {
  pf::test::TempDir tmp("pinfish-host");
  std::string d = tmp.str();
  // A separate run of the executable seeds the save, so the level has to travel through the file
  // on disk.
  ASSERT_EQ(RunPinfish("settings set challangesDone int 2 --data-dir " + d).code, 0);
  // Names the scene but no level, which leaves the stored value to decide what is played.
  RunResult r = RunPinfish("--headless --scene MainGame_New --seconds 1.5 --data-dir " + d + " --dump-state " + d + "/s.json");
  ASSERT_EQ(r.code, 0);
  nlohmann::json s = ReadJson(d + "/s.json");
  EXPECT_EQ(s["statics"]["LevelSelectionHandler.currentLevel"], 2);
  bool found = false;
  for (auto& [path, text] : s["texts"].items()) found = found || text == "LEVEL 2";
  EXPECT_TRUE(found);
}

TEST(HeadlessHost, BoolArrayIsStoredAsTheExactBase64RecordAndTheToolPrintsIt) {
  // The save format players' devices already hold: written by the game, read back with plain SQL.
  pf::test::TempDir tmp("pinfish-host");
  std::string d = tmp.str();
  ASSERT_TRUE(pf::SettingsStore::Open(d));
  // Nine flags do not fit in one byte. Only the ninth is set, so the record must end in a second
  // flag byte of 01.
  std::vector<bool> flags(9, false);
  flags[8] = true;
  ArrayPrefs::SetBoolArray("vehicleBought", flags);
  // Closed before the file is opened again below, first by plain SQLite and then by the
  // executable.
  pf::SettingsStore::Close();
  const std::string expected = "AgkAAAAAAQ==";  // 02 09 00 00 00 00 01
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((d + "/settings.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT svalue FROM settings WHERE key = ?", -1, &st, nullptr), SQLITE_OK);
  sqlite3_bind_text(st, 1, "vehicleBought", -1, SQLITE_STATIC);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The column text belongs to the statement, so it is compared before sqlite3_finalize frees it.
  EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), expected);
  sqlite3_finalize(st);
  sqlite3_close(db);
  RunResult get = RunPinfish("settings get vehicleBought --data-dir " + d);
  EXPECT_EQ(get.code, 0);
  EXPECT_EQ(get.out, expected + "\n");
}

TEST(HeadlessHost, BadSceneAndBadScriptFailWithAMessageAndNonZeroExit) {
  pf::test::TempDir tmp("pinfish-host");
  std::string d = tmp.str();
  EXPECT_NE(RunPinfish("--headless --scene NoSuchScene --seconds 1 --data-dir " + d).code, 0);
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before the next run reads it.
  std::ofstream(d + "/bad.script") << "1.0 wiggle Pin1\n";
  EXPECT_NE(RunPinfish("--headless --level 1 --script " + d + "/bad.script --data-dir " + d).code, 0);
  EXPECT_EQ(RunPinfish("--headless --bogus").code, 2);
}

TEST(HeadlessHost, TheFirstRunWritesTheLogFile) {
  // The log is written on the first run, into a data directory that did not exist yet.
  pf::test::TempDir tmp("pinfish-host");
  std::string d = tmp.str();
  // Neither new nor nested exists, so the host has to create more than one directory level.
  std::string data = d + "/new/nested";
  ASSERT_EQ(RunPinfish("--headless --level 1 --seconds 0.5 --data-dir " + data).code, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(data + "/pinfish.log"));
  EXPECT_TRUE(std::filesystem::is_regular_file(data + "/settings.db"));
}

TEST(HeadlessHost, RefusedCommandLinesExitTwoAndTouchNoSave) {
  // Each refused command line exits 2 and writes no save (a level past the last is refused,
  // not played as the last and stored).
  pf::test::TempDir tmp("pinfish-host");
  std::string d = tmp.str();
  // The usable --data-dir is appended after these arguments, so the empty one must be refused even
  // though a good one follows.
  for (const char* args : {"--level 99999", "--seconds 1e9", "--seconds inf", "--data-dir \"\" --level 1",
                           "--scene \"\"", "--script /"}) {
    EXPECT_EQ(RunPinfish(std::string("--headless ") + args + " --data-dir " + d).code, 2) << args;
  }
  // All the cases share one directory, so a single check at the end catches a save written by any
  // of them.
  std::ifstream db(d + "/settings.db");
  EXPECT_FALSE(db.good());
}

TEST(HeadlessHost, TheSameLevelPlayedTwiceEndsWithBitIdenticalBodies) {
  std::string solution = std::string(PINFISH_SOURCE_DIR) + "/assets/levels/level_001.solution";
  std::string hashes[2];
  for (auto& h : hashes) {
    // A new directory for each run keeps the first run's save from influencing the second.
    pf::test::TempDir tmp("pinfish-host");
    std::string d = tmp.str();
    RunResult r = RunPinfish("--headless --level 1 --script " + solution + " --seconds 6 --data-dir " + d +
                             " --dump-state " + d + "/s.json");
    ASSERT_EQ(r.code, 0) << r.out;
    nlohmann::json s = ReadJson(d + "/s.json");
    ASSERT_TRUE(s.contains("physicsHash"));
    h = s["physicsHash"].get<std::string>();
  }
  EXPECT_EQ(hashes[0], hashes[1]);
  // Two runs that both reported "0" would pass the comparison above, so that value is ruled out.
  EXPECT_NE(hashes[0], "0");
}

TEST(HeadlessHost, EveryLevelPlayedGetsItsOwnVerdictLineAndScriptTimesRestartWithEachLoad) {
  // Lost, RETRY (a reload of the same scene), then won: two lines. The last step counts
  // from the reload, so it comes 7.5 s into the second play.
  pf::test::TempDir tmp("pinfish-host");
  pf::test::WriteFile(tmp.path() / "retry.script", "1.5 tap Pin2\n6.0 tap RetryBtn\n7.5 tap Pin1\n");
  RunResult r = RunPinfish("--headless --level 3 --script " + tmp / "retry.script" + " --data-dir " + tmp.str());
  ASSERT_EQ(r.code, 0) << r.out;
  // Gathers only the output lines that begin with "level ", in the order printed, so other output
  // does not affect the count.
  std::vector<std::string> verdicts;
  std::istringstream lines(r.out);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("level ", 0) == 0) verdicts.push_back(l);
  ASSERT_EQ(verdicts.size(), 2u) << r.out;
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(verdicts[0].rfind("level 3: lost, ", 0), 0u) << verdicts[0];
  EXPECT_EQ(verdicts[1].rfind("level 3: won, ", 0), 0u) << verdicts[1];
  // The solution wins about 4.3 s after its tap; counted from the reload, not the first load.
  double t = std::stod(verdicts[1].substr(verdicts[1].rfind(", ") + 2));
  // The win cannot come before the tap at 7.5 s. About 4.3 s later gives 11.8 s, which leaves some
  // room below the upper bound.
  EXPECT_GT(t, 7.5);
  EXPECT_LT(t, 13.0);
}

// --stats draws every frame and times both halves; drawing must not change the game.
TEST(HeadlessHost, StatsDumpFrameTimesAndLeaveThePlayUnchanged) {
  std::string solution = std::string(PINFISH_SOURCE_DIR) + "/assets/levels/level_001.solution";
  std::string hashes[2];
  // The first pass runs without --stats and gives the reference hash; the second adds the flag and
  // changes nothing else about the play.
  for (int withStats = 0; withStats < 2; ++withStats) {
    pf::test::TempDir tmp("pinfish-host");
    std::string d = tmp.str();
    RunResult r = RunPinfish("--headless --level 1 --script " + solution + " --seconds 2.5 --size 180x320" +
                             (withStats ? " --stats" : "") + " --data-dir " + d + " --dump-state " + d + "/s.json");
    ASSERT_EQ(r.code, 0) << r.out;
    nlohmann::json s = ReadJson(d + "/s.json");
    ASSERT_FALSE(s.is_discarded());
    hashes[withStats] = s["physicsHash"].get<std::string>();
    if (!withStats) {
      // The section must be absent, not merely empty, when the flag is not given.
      EXPECT_FALSE(s.contains("frameStats"));
      continue;
    }
    const nlohmann::json& f = s["frameStats"];
    // 2.5 s at 60 frames a second makes 150.
    EXPECT_EQ(f["frames"], 150);
    for (const char* part : {"render", "step"}) {
      // Prefix of the keys read below, such as renderMsP50 and stepMsMax.
      std::string k = part;
      // Timings differ between machines, so only their order and a median above zero are checked,
      // not fixed limits.
      double p50 = f[k + "MsP50"], p99 = f[k + "MsP99"], mx = f[k + "MsMax"];
      EXPECT_GT(p50, 0.0) << k;
      EXPECT_LE(p50, p99) << k;
      EXPECT_LE(p99, mx) << k;
    }
  }
  // Equal hashes show that drawing each frame left the physics bodies as they were in the run
  // without it.
  EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
