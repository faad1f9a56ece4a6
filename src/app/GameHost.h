#pragma once
// app: the hosts (window, headless), their options, services and tools.
//
// What both hosts share: the data directory, the settings store, the services,
// the first scene, the scripted input and the verdict line of a level.
#include <memory>
#include <string>
#include <vector>

#include "app/HostOptions.h"
#include "app/LevelRewind.h"
#include "platform/input/input.h"
#include "platform/input/input_record.h"

namespace pf { class RenderDevice; }

class GameHost {
 public:
  explicit GameHost(const HostOptions& o) : options_(o) {}
  // Exit code of a start refused because another game plays on the same saves.
  static constexpr int kSaveInUse = 4;
  // One game per save: locks the data directory for the rest of the process's life. False with
  // the one line to show when another game holds it.
  static bool ClaimSave(const HostOptions& options, std::string& why);
  // Opens the store, installs the services and loads the first scene. False (with the
  // reason printed) on a bad asset, a bad script or an unusable data directory.
  bool Start(bool silentAudio);
  // For the level solver, before Start: the saves live in memory only (forked plays must not
  // share a file, nor the store's threads), nothing goes to the log file, and verdicts are not
  // printed.
  void KeepToMemory() { memoryOnly_ = true; }
  // Adds script lines to play (a plan grows move by move); false with `err` for a bad line.
  bool AppendScript(const std::string& lines, std::string& err);
  // Seconds from the scene load to the level's verdict (valid once there is one).
  double VerdictSeconds() const;
  // One frame of `dt` seconds.
  void Frame(float dt);
  // Prints one verdict line per level played: when the level now played has a verdict
  // that has not been printed. A level restarted (a scene load, or the verdict cleared by
  // a new level start) gets its own line.
  void ReportVerdictIfAny();
  // The level now played has had its verdict printed.
  bool LevelJudged() const { return verdictPrinted_ && !watching_; }
  // The level now played has no verdict: prints "level N: no verdict, T s".
  void ReportNoVerdict() const;
  bool ScriptFinished() const { return !hasScript_ || script_.Finished(); }
  double SceneTime() const;
  // Frames run since the scene loaded (the first frame after a load is 1).
  int64_t SceneFrame() const;
  // The length the next frame should have: what a played record says, else `otherwise`.
  float NextFrameDt(float otherwise) const;
  // Puts the level back to the frame before its last press that moved something, by loading
  // the level scene again and feeding its recorded input up to there, undrawn. False (and
  // nothing changed) when the run has no such press or cannot be replayed.
  bool Rewind();
  int Rewinds() const { return rewinds_; }
  // Replays run so far (rewinds, and the page brought back after a watched solve): a window
  // restarts its frame clock after one, so the replay's wall time is not played as game time.
  int Replays() const { return replays_; }
  // --record: writes the record of the level run last played; false (reason printed) on failure.
  bool SaveRecord() const;
  // The content hash of the level's asset that records carry; empty when it cannot be read.
  static std::string LayoutHash(int level);
  // The save key of a level's best solve (fewest pulls, then shortest time): its record, with
  // "# solve P pulls T s" as its second line.
  static std::string BestSolveKey(int level);
  static bool ReadSolveHeader(const std::string& script, int& pulls, double& seconds);
  bool FatalError() const;
  void Shutdown();
  const HostOptions& options() const { return options_; }
  std::string FirstScene() const;
  // Draws the scene (and the taps of a watched solve, given the host) into `device` and writes it
  // as a PNG; false (reason printed) on failure.
  static bool SaveScreenshot(pf::RenderDevice& device, const std::string& path, const GameHost* marks = nullptr);
  // The keyboard focus ring over the drawn frame, when a focus key has been used.
  static void DrawFocusRing(pf::RenderDevice& device);
  // A solve being watched (WATCH REPLAY): its presses as rings that widen and fade, over the scene;
  // a hint's plan also gets the caption that says it is a ghost.
  bool Watching() const { return watching_; }
  bool WatchingPlan() const { return watching_ && ghost_; }
  void DrawTapMarks(pf::RenderDevice& device) const;
  static void DrawGhostCaption(pf::RenderDevice& device);

 private:
  HostOptions options_;
  pf::InputScript script_;
  bool hasScript_ = false;
  bool verdictPrinted_ = false;
  bool memoryOnly_ = false;
  double sceneStart_ = 0;      // real (simulated) time of the scene load: scripts count from it
  double sceneStartGame_ = 0;  // game time of the scene load: verdict times count from it
  uint64_t sceneLoads_ = 0;  // Engine::SceneLoadCount() when the clocks above were set
  uint64_t sceneFrameBase_ = 0;  // Time().frame at the scene load
  void SceneLoaded();
  void KeepBestSolve(int level, double seconds);
  void FeedInput();
  LevelRewind rewind_;
  bool ReplayTo(const pf::InputRecord& kept, int64_t target, bool endingWatch);
  bool StartWatch();
  // A hint's grade 3: the level's winning plan plays by itself from the load, its taps shown,
  // then the level comes back to the frame of the press that asked.
  bool StartGhost(const std::string& script);
  // Reloads the level scene and puts back the record kept in watchRecord_, paused, for a
  // replay to play over; `what` names the caller in the log.
  bool ReloadToWatch(const char* what);
  void EndWatch();
  bool ghost_ = false;  // the solve watched is a hint's plan, not the player's
  bool replaying_ = false;
  bool keepHeldNow_ = false;
  size_t focusEvents_ = 0;  // events the keyboard focus queued in the last frame
  // WATCH REPLAY: the solve up to a little after its win, fed at normal speed; then the page
  // comes back by a replay of the whole run to the press that asked.
  static constexpr int64_t kWatchAfterWinFrames = 150;
  static constexpr int64_t kGhostAfterLastMoveFrames = 20 * 60;  // a plan with no verdict by then stops
  int64_t ghostVerdictFrame_ = -1;
  static constexpr float kTapMarkSeconds = 0.8f;
  struct TapMark {
    pf::Vec2 at;   // input pixels, origin bottom-left
    double since;  // unscaled time of the press
  };
  bool watching_ = false;
  bool watchStop_ = false;
  pf::InputScript watch_;
  pf::InputRecord watchRecord_;
  int64_t watchEnd_ = 0, watchReturn_ = 0;
  std::vector<TapMark> marks_;
  int rewinds_ = 0;
  int replays_ = 0;
  pf::InputScript replay_;
};
