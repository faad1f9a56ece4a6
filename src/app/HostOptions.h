#pragma once
// Command line of the pinfish executable.
//
// Every option is one row of the table in HostOptions.cpp. To add one: add its field below and
// one row built with Flag/Text/Path/Number/Integer there; the usage text is made from the table.
// Numbers always go through the shared strict parser, so every numeric option refuses the same
// bad values (non-finite, out of range, malformed, trailing junk) with one line and exit 2.
#include <cstdint>
#include <string>
#include <vector>

struct HostOptions {
  bool headless = false;
  std::string scene;        // --scene
  int level = 0;            // --level (0: as stored)
  std::string script;       // --script
  std::string record;       // --record: the input of the level run last played, as a script
  double seconds = -1;      // --seconds (< 0: until the verdict, at most a minute)
  std::string screenshot;   // --screenshot
  std::string dataDir;      // --data-dir
  std::string dumpState;    // --dump-state
  int width = 720, height = 1280;  // --size WxH (window: 540x960 unless given)
  bool sizeGiven = false;
  uint64_t seed = 1;        // --seed
  // --clock "2027-01-01T09:00:00Z": the wall clock starts there (in that zone) and runs with the
  // frames, so clock rewards can be played at any date without waiting.
  bool clockGiven = false;
  double clockUnix = 0;
  int clockUtcOffset = 0;
  std::string configServer; // --config-server URL (empty: no network request of any kind)
  std::string geoUrl;       // --geo-url URL (location service; empty: none)
  bool quickStart = false;  // --quick-start: development aid, start-up waits a tenth as long
  bool stats = false;       // --stats: headless runs also draw every frame and dump frame times
  std::vector<std::string> settingsArgs;  // the words after a subcommand (settings, notifications, save, replay, solve)
  bool settingsTool = false;
  bool notificationsTool = false;  // "notifications list": the reminder schedule
  bool saveTool = false;           // "save export|import FILE"
  bool replayTool = false;         // "replay export --level N FILE"
  bool solveTool = false;          // "solve --level N": the level solver
  bool help = false;
  bool version = false;     // --version: print the version and stop

  // False with a one-line `err` for an unknown option or a bad value. Also checks what needs
  // the file system: --level against the levels there are, --script is a readable file.
  bool Parse(int argc, char** argv, std::string& err);
  static const char* Usage();

  // The longest run --seconds accepts: a day of simulated play.
  static constexpr double kMaxSeconds = 86400.0;
  // Layouts the level scene holds: assets/levels/level_001.json, level_002.json, ... in a row.
  static int LevelCount(const std::string& assetDir);
};
