#pragma once
// Command line of the pinfish executable.
#include <string>
#include <vector>

struct HostOptions {
  bool headless = false;
  std::string scene;        // --scene
  int level = 0;            // --level (0: as stored)
  std::string script;       // --script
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
  std::vector<std::string> settingsArgs;  // "settings ..." maintenance tool
  bool settingsTool = false;
  bool help = false;

  // False with `err` for an unknown option or a bad value.
  bool Parse(int argc, char** argv, std::string& err);
  static const char* Usage();
};
