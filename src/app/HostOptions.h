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
  std::string configServer; // --config-server URL (empty: no network request of any kind)
  std::string geoUrl;       // --geo-url URL (location service; empty: none)
  bool quickStart = false;  // --quick-start: development aid, start-up waits a tenth as long
  std::vector<std::string> settingsArgs;  // "settings ..." maintenance tool
  bool settingsTool = false;
  bool help = false;

  // False with `err` for an unknown option or a bad value.
  bool Parse(int argc, char** argv, std::string& err);
  static const char* Usage();
};
