// pinfish: the game in a window, headless for tests and demos, the save tool and the level solver.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/GameHost.h"
#include "app/HeadlessRunner.h"
#include "app/HostOptions.h"
#include "app/NotificationsTool.h"
#include "app/ReplayTool.h"
#include "app/SaveTool.h"
#include "app/SettingsTool.h"
#include "app/SolveTool.h"
#include "app/WindowRunner.h"
#include "platform/store/settings.h"

// Parses the command line and hands control to one mode, whose result becomes the exit code. The
// modes are tested in a fixed order, so when several are set the first one tested wins: version,
// help, the settings, save, replay and notifications tools, the solver, headless, and the window
// when none is set.
int main(int argc, char** argv) {
  HostOptions options;
  std::string err;
  if (!options.Parse(argc, argv, err)) {
    // One line: the reason, and where the options are listed.
    std::fprintf(stderr, "pinfish: %s (pinfish --help lists the options)\n", err.c_str());
    // 2 marks an unusable command line and stays apart from WindowRunner::kNoDisplay, which is 3.
    return 2;
  }
  if (options.version) {
    std::printf("pinfish %s\n", PINFISH_VERSION);
    return 0;
  }
  if (options.help) {
    std::fputs(HostOptions::Usage(), stdout);
    return 0;
  }
  if (options.settingsTool) {
    return RunSettingsTool(options.settingsArgs, pf::ResolveDataDir(options.dataDir), std::cout, std::cerr);
  }
  if (options.saveTool) {
    return RunSaveTool(options.settingsArgs, pf::ResolveDataDir(options.dataDir), std::cout, std::cerr);
  }
  if (options.replayTool) {
    return RunReplayTool(options.settingsArgs, pf::ResolveDataDir(options.dataDir), std::cout, std::cerr);
  }
  if (options.notificationsTool) {
    return RunNotificationsTool(options.settingsArgs, pf::ResolveDataDir(options.dataDir), std::cout, std::cerr);
  }
  // The solver gets only its arguments and the streams: unlike the tools above, no data directory
  // is resolved for it.
  if (options.solveTool) return RunSolveTool(options.settingsArgs, std::cout, std::cerr);
  if (options.headless) return HeadlessRunner::Run(options);
  return WindowRunner::Run(options);
}
