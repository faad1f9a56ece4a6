#pragma once
// app: the hosts (window, headless), their options, services and tools.
//
// What both hosts share: the data directory, the settings store, the services,
// the first scene, the scripted input and the verdict line of a level.
#include <memory>
#include <string>

#include "app/HostOptions.h"
#include "platform/input/input.h"

namespace pf { class RenderDevice; }

class GameHost {
 public:
  explicit GameHost(const HostOptions& o) : options_(o) {}
  // Opens the store, installs the services and loads the first scene. False (with the
  // reason printed) on a bad asset, a bad script or an unusable data directory.
  bool Start(bool silentAudio);
  // One frame of `dt` seconds.
  void Frame(float dt);
  // Prints one verdict line per level played: when the level now played has a verdict
  // that has not been printed. A level restarted (a scene load, or the verdict cleared by
  // a new level start) gets its own line.
  void ReportVerdictIfAny();
  // The level now played has had its verdict printed.
  bool LevelJudged() const { return verdictPrinted_; }
  // The level now played has no verdict: prints "level N: no verdict, T s".
  void ReportNoVerdict() const;
  bool ScriptFinished() const { return !hasScript_ || script_.Finished(); }
  double SceneTime() const;
  bool FatalError() const;
  void Shutdown();
  const HostOptions& options() const { return options_; }
  std::string FirstScene() const;
  // Draws the scene into `device` and writes it as a PNG; false (reason printed) on failure.
  static bool SaveScreenshot(pf::RenderDevice& device, const std::string& path);
  // The keyboard focus ring over the drawn frame, when a focus key has been used.
  static void DrawFocusRing(pf::RenderDevice& device);

 private:
  HostOptions options_;
  pf::InputScript script_;
  bool hasScript_ = false;
  bool verdictPrinted_ = false;
  double sceneStart_ = 0;      // real (simulated) time of the scene load: scripts count from it
  double sceneStartGame_ = 0;  // game time of the scene load: verdict times count from it
  uint64_t sceneLoads_ = 0;  // Engine::SceneLoadCount() when the clocks above were set
};
