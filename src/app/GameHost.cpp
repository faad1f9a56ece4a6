#include "app/GameHost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ads/AdManager.h"
#include "ads/DataHandler.h"
#include "app/Services.h"
#include "game/GameEnums.h"
#include "flow/GameManager.h"
#include "ui/LevelSelectionHandler.h"
#include "platform/time/clock.h"
#include "platform/core/engine.h"
#include "platform/os/analytics.h"
#include "platform/os/notifications.h"
#include "platform/core/log.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/store/settings.h"
#include "platform/render/ui_input.h"
#include "platform/net/web.h"
#include "ui/KeyFocus.h"
#include "ui/UIHandlerBase.h"

using namespace pf;

namespace {
constexpr const char* kLevelScene = "MainGame_New";
constexpr const char* kStartupScene = "Startup";
}  // namespace

std::string GameHost::FirstScene() const {
  if (!options_.scene.empty()) return options_.scene;
  // --level plays at once; a plain start goes through the start-up scene.
  return options_.level > 0 ? kLevelScene : kStartupScene;
}

bool GameHost::Start(bool silentAudio) {
  engine().StartRun();
  std::string dir = ResolveDataDir(options_.dataDir);
  SetLogFile(dir + "/pinfish.log");
  LogInfo("assets: " + engine().AssetDir());
  if (!SettingsStore::Open(dir)) {
    LogError("the settings store in " + dir + " could not be opened; progress will not be kept this run");
  }
  GameRandom().Seed(options_.seed);
  if (options_.clockGiven) DeviceClock::SetFixedTime(options_.clockUnix, options_.clockUtcOffset);
  SetAnalyticsDir(dir);
  LocalNotifications::Get().SetFile(dir + "/notifications.tsv");
  LocalNotifications::Get().DeliverDue(options_.headless);
  // Network addresses are host settings; with no configuration server nothing is requested.
  std::string server = options_.configServer;
  if (server.empty()) {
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

  if (!options_.script.empty()) {
    std::string err;
    if (!script_.LoadFile(options_.script, err)) {
      std::fprintf(stderr, "pinfish: %s\n", err.c_str());
      return false;
    }
    hasScript_ = true;
  }
  // --level does what the developer scene does: the level played is always the stored one.
  if (options_.level > 0) Settings().SetInt(GameEnums::levelsCompleted, options_.level);

  engine().SetInputHook([this] {
    if (hasScript_) {
      script_.Feed(SceneTime(), [](const std::string& name, Vec2& p) {
        if (SceneRenderer::ScreenPointOf(name, p)) return true;
        LogError("script: no object \"" + name + "\" to tap");
        return false;
      });
    }
    Input().BeginFrame();
    KeyFocus::Get().Update();
    RouteUiPointer();
  });
  if (!engine().LoadSceneNow(FirstScene())) {
    std::fprintf(stderr, "pinfish: %s\n", engine().LastError().c_str());
    return false;
  }
  sceneLoads_ = engine().SceneLoadCount();
  sceneStart_ = Time().unscaledTime;
  sceneStartGame_ = Time().time;
  return true;
}

double GameHost::SceneTime() const { return Time().unscaledTime - sceneStart_; }

bool GameHost::FatalError() const { return engine().HasFatalError(); }

void GameHost::Frame(float dt) {
  // A given clock runs with the frames, headless at simulated speed.
  if (options_.clockGiven) DeviceClock::AdvanceFixedTime(dt);
  engine().Frame(dt);
  // Every load restarts the clocks, a reload of the same scene (retry, next level) too.
  if (engine().SceneLoadCount() != sceneLoads_) {
    sceneLoads_ = engine().SceneLoadCount();
    sceneStart_ = Time().unscaledTime;
    sceneStartGame_ = Time().time;
    verdictPrinted_ = false;
  }
  ReportVerdictIfAny();
}

void GameHost::ReportVerdictIfAny() {
  if (GameManager::verdict == GameManager::Verdict::None) {
    verdictPrinted_ = false;  // a level started: its verdict gets a line of its own
    return;
  }
  if (verdictPrinted_ || !GameManager::Instance) return;
  verdictPrinted_ = true;
  double t = GameManager::verdictTime - sceneStartGame_;
  int level = LevelSelectionHandler::currentLevel;
  if (GameManager::verdict == GameManager::Verdict::Won) {
    std::printf("level %d: won, %d stars, %.2f s\n", level, UIHandlerBase::starsCollected, t);
  } else {
    std::printf("level %d: lost, %.2f s\n", level, t);
  }
  std::fflush(stdout);
}

void GameHost::ReportNoVerdict() const {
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

bool GameHost::SaveScreenshot(RenderDevice& device, const std::string& path) {
  SceneRenderer renderer;
  renderer.Draw(device);
  DrawFocusRing(device);
  std::string err;
  if (!device.SavePNG(path, &err)) {
    std::fprintf(stderr, "pinfish: %s\n", err.c_str());
    return false;
  }
  std::printf("screenshot: %s\n", path.c_str());
  return true;
}

void GameHost::Shutdown() {
  if (options_.clockGiven) DeviceClock::UseSystemTime();
  engine().Reset();
  ShutdownWeb();
  SettingsStore::Close();
}
