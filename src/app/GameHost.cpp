#include "app/GameHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ads/AdManager.h"
#include "ads/DataHandler.h"
#include "services/StoreManager.h"
#include "app/Services.h"
#include "game/GameEnums.h"
#include "game/LevelState.h"
#include "flow/GameManager.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/time/clock.h"
#include "platform/audio/audio_device.h"
#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/input/input_record.h"
#include "platform/os/analytics.h"
#include "platform/os/data_dir_lock.h"
#include "platform/os/notifications.h"
#include "platform/core/log.h"
#include "platform/render/device/render_device.h"
#include "platform/render/render.h"
#include "platform/render/scene_renderer.h"
#include "platform/store/settings.h"
#include "platform/render/ui_input.h"
#include "platform/net/picture_decoder.h"
#include "platform/net/web.h"
#include "ui/KeyFocus.h"
#include "ui/PlanHints.h"
#include "ui/UIHandlerBase.h"

using namespace pf;

namespace {
constexpr const char* kLevelScene = "MainGame_New";
constexpr const char* kStartupScene = "Startup";
// The running host, for the state dump's script clock: a driver that extends a script needs
// the time the current scene's steps count from.
const GameHost* s_running = nullptr;
StaticRegistration s_sceneSeconds("GameHost.sceneSeconds",
                                  [] { return Var(s_running ? s_running->SceneTime() : 0.0); });
StaticRegistration s_runSeconds("GameHost.runSeconds", [] { return Var(Time().unscaledTime); });
}  // namespace

// A named scene wins over --level: with both given, Start still stores the level, but the named
// scene opens.
std::string GameHost::FirstScene() const {
  if (!options_.scene.empty()) return options_.scene;
  // --level plays at once; a plain start goes through the start-up scene.
  return options_.level > 0 ? kLevelScene : kStartupScene;
}

bool GameHost::ClaimSave(const HostOptions& options, std::string& why) {
  // Lives to the end of the process; the kernel lets go of it however the process ends.
  static DataDirLock lock;
  if (lock.Held()) return true;
  // A game that is just quitting gets a moment to let go.
  if (lock.Acquire(ResolveDataDir(options.dataDir), 1000, why)) return true;
  if (!lock.HeldByOther()) {
    // A folder that cannot even hold the lock file cannot take saves either: the store says so,
    // and the game plays with what it can read.
    LogError("save lock: " + why + "; playing without it");
    why.clear();
    return true;
  }
  why += "; quit it first, or use --data-dir for other saves";
  return false;
}

bool GameHost::Start(bool silentAudio) {
  engine().StartRun();
  s_running = this;
  if (!options_.script.empty()) {
    std::string err;
    if (!script_.LoadFile(options_.script, err)) {
      std::fprintf(stderr, "pinfish: %s\n", err.c_str());
      return false;
    }
    hasScript_ = true;
    // A record plays only on the level it was made on, as that level is now.
    if (const ScriptHeader& h = script_.header(); h.level > 0) {
      if (options_.level == 0 && options_.scene.empty()) options_.level = h.level;
      if (options_.level != h.level) {
        std::fprintf(stderr, "pinfish: %s is a record of level %d, not of level %d; not played\n",
                     options_.script.c_str(), h.level, options_.level);
        return false;
      }
      if (h.width > 0 && !options_.sizeGiven) {
        options_.width = h.width;
        options_.height = h.height;
      } else if (h.width > 0 && (h.width != options_.width || h.height != options_.height)) {
        std::fprintf(stderr, "pinfish: %s was recorded at %dx%d, not %dx%d; not played\n", options_.script.c_str(),
                     h.width, h.height, options_.width, options_.height);
        return false;
      }
      if (LayoutHash(h.level) != h.layoutHash) {
        std::fprintf(stderr, "pinfish: %s was recorded on another version of level %d; not played\n",
                     options_.script.c_str(), h.level);
        return false;
      }
    }
  }
  std::string dir = memoryOnly_ ? std::string() : ResolveDataDir(options_.dataDir);
  if (!memoryOnly_) SetLogFile(dir + "/pinfish.log");
  LogInfo("assets: " + engine().AssetDir());
  if (!memoryOnly_ && !SettingsStore::Open(dir)) {
    LogError("the settings store in " + dir + " could not be opened; progress will not be kept this run");
  }
  // Coins a killed run had announced but not yet credited.
  StoreManager::PayAllOwed();
  GameRandom().Seed(options_.seed);
  if (options_.clockGiven) DeviceClock::SetFixedTime(options_.clockUnix, options_.clockUtcOffset);
  if (!memoryOnly_) {
    SetAnalyticsDir(dir);
    LocalNotifications::Get().SetFile(dir + "/notifications.tsv");
    LocalNotifications::Get().DeliverDue(options_.headless);
  }
  // Network addresses are host settings; with no configuration server nothing is requested.
  std::string server = options_.configServer;
  // The solver forks the game: no network, whose worker thread a fork would not carry.
  if (server.empty() && !memoryOnly_) {
    const char* env = std::getenv("PINFISH_CONFIG_SERVER");
    if (env && *env) {
      if (IsFetchableUrl(env)) server = env;
      else LogError("PINFISH_CONFIG_SERVER is not an http or https address; ignored");
    }
  }
  DataHandler::ConfigServerBase = server;
  DataHandler::GeoServiceUrl = options_.geoUrl;
  AdManager::startupWaitScale = options_.quickStart ? 0.1f : 1.0f;
  Screen().width = options_.width;
  Screen().height = options_.height;
  InstallGameServices(silentAudio);

  // --level does what the developer scene does: the level played is always the stored one.
  if (options_.level > 0) LevelState::StoreLevel(options_.level);

  engine().SetInputHook([this] { FeedInput(); });
  // A level scene's load is where its record starts and where a rewind's replay starts again.
  engine().SetSceneLiveHook([this](const std::string& scene) {
    if (scene != kLevelScene) {
      rewind_.Forget();
    } else if (replaying_) {
      rewind_.RestoreLoad(keepHeldNow_);
    } else {
      rewind_.CaptureLoad();
    }
  });
  if (!engine().LoadSceneNow(FirstScene())) {
    std::fprintf(stderr, "pinfish: %s\n", engine().LastError().c_str());
    return false;
  }
  SceneLoaded();
  return true;
}

void GameHost::FeedInput() {
  auto resolve = [](const std::string& name, Vec2& p) {
    if (SceneRenderer::ScreenPointOf(name, p)) return true;
    LogError("script: no object " + Quoted(name) + " to tap");
    return false;
  };
  if (replaying_) {
    replay_.Feed(SceneTime(), SceneFrame(), resolve);
  } else if (watching_) {
    // The solve plays instead of the player; a tap or the back key ends the watching.
    for (const InputEvent& e : Input().Pending())
      if (e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::KeyDown) watchStop_ = true;
    Input().DropPending();
    focusEvents_ = 0;
    watch_.Feed(SceneTime(), SceneFrame(), resolve);
    for (const InputEvent& e : Input().Pending())
      if (e.type == InputEvent::Type::PointerDown) marks_.push_back({e.position, Time().unscaledTime});
  } else {
    if (hasScript_) {
      script_.Feed(SceneTime(), SceneFrame(), resolve);
      // "rewind" presses the level's rewind as a player would: only where the control would take it.
      if (script_.TakeRewind() && UIHandlerBase::Instance) UIHandlerBase::Instance->RewindLevel();
    }
    LevelRecord().NoteFrame(SceneFrame(), SceneTime(), Time().unscaledDeltaTime, Input().Pending(), Screen().height,
                            std::min(focusEvents_, Input().Pending().size()));
  }
  Input().BeginFrame();
  KeyFocus::Get().Update();
  focusEvents_ = Input().Pending().size();  // what the focus pressed for the next frame, first in its queue
  RouteUiPointer();
}

void GameHost::SceneLoaded() {
  sceneLoads_ = engine().SceneLoadCount();
  sceneStart_ = Time().unscaledTime;
  sceneStartGame_ = Time().time;
  sceneFrameBase_ = Time().frame;
  if (engine().ActiveSceneName() == kLevelScene) {
    int level = LevelSelectionHandler::currentLevel;
    LevelRecord().Start(level, LayoutHash(level), rewind_.HasLoad(), Screen().width, Screen().height);
  } else {
    LevelRecord().Stop();
  }
}
bool GameHost::AppendScript(const std::string& lines, std::string& err) {
  hasScript_ = true;
  return script_.Append(lines, err);
}

double GameHost::VerdictSeconds() const { return GameManager::verdictTime - sceneStartGame_; }

double GameHost::SceneTime() const { return Time().unscaledTime - sceneStart_; }

int64_t GameHost::SceneFrame() const { return static_cast<int64_t>(Time().frame - sceneFrameBase_); }

float GameHost::NextFrameDt(float otherwise) const {
  return hasScript_ && !replaying_ && !watching_ ? script_.FrameDt(SceneFrame() + 1, otherwise) : otherwise;
}

std::string GameHost::LayoutHash(int level) {
  char name[40];
  std::snprintf(name, sizeof name, "levels/level_%03d.json", level);
  std::ifstream f(engine().AssetPath(name), std::ios::binary);
  if (!f) return {};
  std::stringstream ss;
  ss << f.rdbuf();
  return InputRecord::ContentHash(ss.str());
}

bool GameHost::Rewind() {
  InputRecord& rec = LevelRecord();
  // A win is final: its counters moved and its coins are paid.
  if (replaying_ || watching_ || !rec.Rewindable() || rec.actions().empty() ||
      engine().ActiveSceneName() != kLevelScene || GameManager::verdict == GameManager::Verdict::Won)
    return false;
  const int64_t target = rec.actions().back();  // the frame of the press: the replay stops before it
  InputRecord kept = rec;
  kept.TruncateFrom(target);
  if (!ReplayTo(kept, target, false)) return false;
  ++rewinds_;
  return true;
}

bool GameHost::ReplayTo(const InputRecord& kept, int64_t target, bool endingWatch) {
  std::string err;
  if (!replay_.Parse(kept.ToScript(), err)) {
    LogError("replay: the record does not read back (" + err + "); the level goes on");
    return false;
  }
  replaying_ = true;
  keepHeldNow_ = endingWatch;
  std::function<void()> draw = engine().RenderHook();
  engine().SetRenderHook(nullptr);
  AudioDevice::Instance().SetOneShotsHeld(true);
  auto done = [&] {
    AudioDevice::Instance().SetOneShotsHeld(false);
    engine().SetRenderHook(std::move(draw));
    replaying_ = false;
    keepHeldNow_ = false;
  };
  // A scene that does not build leaves the old one as it was: the load fails before the unload.
  if (!engine().LoadSceneNow(kLevelScene)) {
    engine().ClearFatalError();
    LogError("replay: the level scene does not load again: " + engine().LastError() + "; the level goes on");
    done();
    return false;
  }
  SceneLoaded();
  LevelRecord() = kept;  // the run goes on from the record kept, noting nothing while it replays
  LevelRecord().SetPaused(true);
  for (int64_t f = 1; f < target && !engine().HasFatalError(); ++f) engine().Frame(replay_.FrameDt(f, 1.0f / 60.0f));
  rewind_.RestoreSaveOfNow(!endingWatch);
  LevelRecord().SetPaused(false);
  done();
  verdictPrinted_ = endingWatch;  // back on the complete page: its verdict was printed
  ++replays_;
  return true;
}

bool GameHost::StartWatch() {
  const InputRecord& rec = LevelRecord();
  if (replaying_ || watching_ || !rec.Rewindable() || rec.WinFrame() < 0 || rec.LastPressFrame() <= rec.WinFrame() ||
      engine().ActiveSceneName() != kLevelScene)
    return false;
  watchRecord_ = rec;
  watchReturn_ = rec.LastPressFrame();  // the press that asked: the page comes back as it was before it
  watchEnd_ = rec.WinFrame() + kWatchAfterWinFrames;
  InputRecord solve = rec;
  solve.TruncateFrom(watchEnd_ + 1);
  std::string err;
  if (!watch_.Parse(solve.ToScript(), err)) {
    LogError("watch: the record does not read back (" + err + ")");
    return false;
  }
  // The page comes back with its coin flights still under way: the save from before the scene
  // ends (which pays them) is the one to come back to.
  return ReloadToWatch("watch");
}

bool GameHost::StartGhost(const std::string& script) {
  const InputRecord& rec = LevelRecord();
  if (replaying_ || watching_ || !rec.Rewindable() || rec.LastPressFrame() < 1 ||
      engine().ActiveSceneName() != kLevelScene || GameManager::verdict != GameManager::Verdict::None)
    return false;
  std::string err;
  if (!watch_.Parse(script, err)) {
    LogError("hint: the level's plan does not read as a script (" + err + ")");
    return false;
  }
  int64_t last = 0;
  for (const ScriptStep& st : watch_.steps()) last = std::max(last, static_cast<int64_t>(st.time * 60));
  watchRecord_ = rec;
  watchReturn_ = rec.LastPressFrame();  // the HINT press: the level comes back to just before it
  watchEnd_ = last + kGhostAfterLastMoveFrames;
  if (!ReloadToWatch("hint")) return false;
  ghost_ = true;
  ghostVerdictFrame_ = -1;
  return true;
}

bool GameHost::ReloadToWatch(const char* what) {
  rewind_.CaptureNow();
  replaying_ = true;  // the load puts the level's start back
  keepHeldNow_ = true;
  bool ok = engine().LoadSceneNow(kLevelScene);
  replaying_ = false;
  keepHeldNow_ = false;
  if (!ok) {
    engine().ClearFatalError();
    LogError(std::string(what) + ": the level scene does not load again: " + engine().LastError());
    return false;
  }
  SceneLoaded();
  LevelRecord() = watchRecord_;
  LevelRecord().SetPaused(true);
  watching_ = true;
  watchStop_ = false;
  marks_.clear();
  return true;
}

void GameHost::EndWatch() {
  watching_ = false;
  marks_.clear();
  const bool ghost = ghost_;
  ghost_ = false;
  InputRecord kept = watchRecord_;
  kept.TruncateFrom(watchReturn_);
  if (!ReplayTo(kept, watchReturn_, true)) {
    LevelRecord().SetPaused(false);
    return;
  }
  if (ghost) {
    verdictPrinted_ = false;  // back in play
    if (PlanHints::Instance) PlanHints::Instance->GhostShown();
  }
}

void GameHost::DrawTapMarks(RenderDevice& device) const {
  if (!watching_ || Screen().width <= 0) return;
  const float scale = device.PixelSize().x / static_cast<float>(Screen().width);
  if (ghost_) DrawGhostCaption(device);
  for (const TapMark& m : marks_) {
    const float age = static_cast<float>(Time().unscaledTime - m.since);
    if (age < 0 || age > kTapMarkSeconds) continue;
    const float k = age / kTapMarkSeconds;
    Vec2 at{m.at.x * scale, (static_cast<float>(Screen().height) - m.at.y) * scale};
    device.StrokeCircle(at, (18 + 42 * k) * scale, 6 * scale, Color{1, 1, 1, 0.9f * (1 - k)});
    device.FillCircle(at, 10 * scale, Color{1, 0.85f, 0.2f, 0.8f * (1 - k)});
  }
}

// Over the top of the play area, under the level's title: what plays is the hint's plan, not the
// player, and a tap takes over.
void GameHost::DrawGhostCaption(RenderDevice& device) {
  const Vec2 px = device.PixelSize();
  const Rect area = UiSafeArea(px);
  const float k = std::min(area.w / 720.0f, area.h / 1280.0f);
  if (k <= 0) return;
  const Vec2 at{area.x + area.w / 2, area.y + (area.h - 1280 * k) / 2 + 152 * k};
  const Color ink{1, 0.96f, 0.62f, 1}, edge{0.05f, 0.1f, 0.15f, 1};
  device.FillRoundedRect({at.x - 210 * k, at.y - 34 * k, 420 * k, 68 * k}, 22 * k, Color{0.05f, 0.23f, 0.3f, 0.88f});
  device.DrawText("GHOST REPLAY", 30 * k, true, {at.x, at.y - 9 * k}, TextAlignH::Center, TextAlignV::Middle, ink, edge,
                  std::max(1.0f, 2 * k));
  device.DrawText("tap to play it yourself", 19 * k, false, {at.x, at.y + 18 * k}, TextAlignH::Center,
                  TextAlignV::Middle, Color{1, 1, 1, 0.9f});
}

std::string GameHost::BestSolveKey(int level) { return "bestSolve" + std::to_string(level); }

bool GameHost::ReadSolveHeader(const std::string& script, int& pulls, double& seconds) {
  // The second line: "# solve P pulls T s".
  size_t nl = script.find('\n');
  if (nl == std::string::npos) return false;
  return std::sscanf(script.c_str() + nl + 1, "# solve %d pulls %lf s", &pulls, &seconds) == 2;
}

void GameHost::KeepBestSolve(int level, double seconds) {
  const InputRecord& rec = LevelRecord();
  if (!rec.Rewindable() || rec.level() != level) return;  // a run a load did not start replays elsewhere
  const int pulls = static_cast<int>(rec.actions().size());
  std::string kept = Settings().GetString(BestSolveKey(level));
  int keptPulls = 0;
  double keptSeconds = 0;
  if (ReadSolveHeader(kept, keptPulls, keptSeconds) &&
      (keptPulls < pulls || (keptPulls == pulls && keptSeconds <= seconds)))
    return;
  InputRecord solve = rec;
  solve.TruncateFrom(SceneFrame() + 1);
  std::string text = solve.ToScript();
  char line[80];
  std::snprintf(line, sizeof line, "# solve %d pulls %.2f s\n", pulls, seconds);
  text.insert(text.find('\n') + 1, line);
  Settings().SetString(BestSolveKey(level), text);
}

bool GameHost::SaveRecord() const {
  if (options_.record.empty()) return true;
  const InputRecord& rec = LevelRecord();
  if (rec.level() <= 0) {
    std::fprintf(stderr, "pinfish: no level was played; %s not written\n", options_.record.c_str());
    return false;
  }
  std::ofstream f(options_.record, std::ios::binary | std::ios::trunc);
  f << rec.ToScript();
  f.close();
  if (!f) {
    std::fprintf(stderr, "pinfish: cannot write %s\n", options_.record.c_str());
    return false;
  }
  return true;
}

bool GameHost::FatalError() const { return engine().HasFatalError(); }

void GameHost::Frame(float dt) {
  // A given clock runs with the frames, headless at simulated speed.
  if (options_.clockGiven) DeviceClock::AdvanceFixedTime(dt);
  engine().Frame(dt);
  if (watching_) {
    // A plan watched ends a little after its verdict (or, should it never come, at the cap).
    if (ghost_ && ghostVerdictFrame_ < 0 && GameManager::verdict != GameManager::Verdict::None)
      ghostVerdictFrame_ = SceneFrame();
    const bool ghostDone = ghost_ && ghostVerdictFrame_ >= 0 && SceneFrame() >= ghostVerdictFrame_ + kWatchAfterWinFrames;
    if (watchStop_ || ghostDone || SceneFrame() >= watchEnd_ || engine().SceneLoadCount() != sceneLoads_) EndWatch();
    return;
  }
  // Every load restarts the clocks, a reload of the same scene (retry, next level) too.
  if (engine().SceneLoadCount() != sceneLoads_) {
    SceneLoaded();
    verdictPrinted_ = false;
  } else if (LevelRecord().Active() && LevelSelectionHandler::currentLevel != LevelRecord().level()) {
    // The next level started without a load (after the fish selection): a run of its own, whose
    // start no load captured, so it cannot be rewound.
    LevelRecord().Start(LevelSelectionHandler::currentLevel, LayoutHash(LevelSelectionHandler::currentLevel), false,
                        Screen().width, Screen().height);
  }
  if (LevelRecord().TakeRewindRequest()) Rewind();
  if (LevelRecord().TakeWatchRequest()) StartWatch();
  if (std::string plan; LevelRecord().TakeGhostRequest(plan)) StartGhost(plan);
  ReportVerdictIfAny();
}

void GameHost::ReportVerdictIfAny() {
  if (GameManager::verdict == GameManager::Verdict::None) {
    verdictPrinted_ = false;  // a level started: its verdict gets a line of its own
    return;
  }
  if (verdictPrinted_ || !GameManager::Instance) return;
  verdictPrinted_ = true;
  if (memoryOnly_) return;
  double t = GameManager::verdictTime - sceneStartGame_;
  int level = LevelSelectionHandler::currentLevel;
  if (GameManager::verdict == GameManager::Verdict::Won) {
    LevelRecord().MarkWin(SceneFrame());
    KeepBestSolve(level, t);
    std::printf("level %d: won, %d stars, %.2f s\n", level, UIHandlerBase::starsCollected, t);
  } else {
    std::printf("level %d: lost, %.2f s\n", level, t);
  }
  std::fflush(stdout);
}

void GameHost::ReportNoVerdict() const {
  // The seconds here are SceneTime, which is unscaled, whereas a verdict line counts game time.
  std::printf("level %d: no verdict, %.2f s\n", LevelSelectionHandler::currentLevel, SceneTime());
  std::fflush(stdout);
}

void GameHost::DrawFocusRing(RenderDevice& device) {
  Rect r;
  if (!KeyFocus::Get().Ring(r)) return;
  // Dark under light, a little outside the target: seen on water, sand and buttons alike.
  float pad = std::max(4.0f, device.PixelSize().y * 0.006f);
  float w = std::max(2.0f, device.PixelSize().y * 0.003f);
  Rect ring{r.x - pad, r.y - pad, r.w + 2 * pad, r.h + 2 * pad};
  float radius = std::min(ring.w, ring.h) * 0.25f;
  device.StrokeRoundedRect(ring, radius, w * 2.2f, Color{0.05f, 0.08f, 0.12f, 0.85f});
  device.StrokeRoundedRect(ring, radius, w, Color{1.0f, 0.86f, 0.2f, 1.0f});
}

bool GameHost::SaveScreenshot(RenderDevice& device, const std::string& path, const GameHost* marks) {
  SceneRenderer renderer;
  renderer.Draw(device);
  DrawFocusRing(device);
  if (marks) marks->DrawTapMarks(device);
  std::string err;
  if (!device.SavePNG(path, &err)) {
    std::fprintf(stderr, "pinfish: %s\n", err.c_str());
    return false;
  }
  std::printf("screenshot: %s\n", path.c_str());
  return true;
}

void GameHost::Shutdown() {
  if (s_running == this) s_running = nullptr;
  if (options_.clockGiven) DeviceClock::UseSystemTime();
  engine().Reset();
  ShutdownWeb();
  PictureDecoder::Get().Stop();
  SettingsStore::Close();
  // The process-wide settings Start made go back to the defaults, so a host started after
  // this one in the same process (the tests) starts as in a fresh process.
  Screen() = ScreenInfo{};
  DataHandler::ConfigServerBase.clear();
  DataHandler::GeoServiceUrl.clear();
  AdManager::startupWaitScale = 1.0f;
  LocalNotifications::Get().SetFile("");
  SetAnalyticsDir("");
  SetLogFile("");
}
