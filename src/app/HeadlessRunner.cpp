#include "app/HeadlessRunner.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "platform/core/engine.h"
#include "platform/core/frame_stats.h"
#include "platform/core/log.h"
#include "platform/os/os.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/net/web.h"

using namespace pf;

int HeadlessRunner::Run(const HostOptions& options) {
  std::string why;
  if (!GameHost::ClaimSave(options, why)) {
    std::fprintf(stderr, "pinfish: %s\n", why.c_str());
    return GameHost::kSaveInUse;
  }
  GameHost host(options);
  if (!host.Start(true)) {
    host.Shutdown();
    return 1;
  }
  constexpr float kDt = 1.0f / 60.0f;
  // --stats: every frame is also drawn, at the run's size, and both halves are timed.
  std::unique_ptr<RenderDevice> device;
  SceneRenderer renderer;
  FrameStats stats;
  if (options.stats || !options.screenshot.empty()) {
    std::string err;
    device = RenderDevice::CreateOffscreen(options.width, options.height, &err);
    if (!device) {
      std::fprintf(stderr, "pinfish: no offscreen renderer: %s\n", err.c_str());
      host.Shutdown();
      return 1;
    }
  }
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  // Without --seconds: until the script is done and the level then played has had its
  // verdict shown for a while, at most a minute.
  const double limit = options.seconds >= 0 ? options.seconds : 60.0;
  const int frames = static_cast<int>(limit * 60.0 + 0.5);
  int afterVerdict = 0;
  for (int i = 0; i < frames; ++i) {
    // While a download is under way the simulated clock keeps to real time, so start-up
    // waits measure the network as a device would (frames still run; nothing blocks).
    if (WebRequestsInFlight() > 0) std::this_thread::sleep_for(std::chrono::microseconds(16667));
    Clock::time_point t0 = Clock::now();
    host.Frame(host.NextFrameDt(kDt));
    if (options.stats && !host.FatalError()) {
      // A scene that loaded in this frame (or at the start) has its text and background made
      // now, in the frame that loads it, as the window does.
      renderer.PrepareIfLoaded(*device);
      Clock::time_point t1 = Clock::now();
      renderer.Draw(*device);
      device->Present();
      stats.Record(ms(t0, t1), ms(t1, Clock::now()));
    }
    if (host.FatalError()) {
      std::fprintf(stderr, "pinfish: %s\n", engine().LastError().c_str());
      host.Shutdown();
      return 1;
    }
    // The player confirmed the exit panel: the run ends as the app would.
    if (OS::Get().QuitRequested()) break;
    if (options.seconds < 0 && host.LevelJudged() && host.ScriptFinished()) {
      if (++afterVerdict > 180) break;
    } else {
      afterVerdict = 0;
    }
  }
  int code = host.SaveRecord() ? 0 : 1;
  if (!host.LevelJudged() && options.level > 0 && options.seconds < 0) host.ReportNoVerdict();
  if (!options.screenshot.empty() && !GameHost::SaveScreenshot(*device, options.screenshot, &host)) code = 1;
  if (!options.dumpState.empty()) {
    std::string err;
    if (!StateDump::Write(options.dumpState, options.width, options.height, err, options.stats ? &stats : nullptr)) {
      std::fprintf(stderr, "pinfish: %s\n", err.c_str());
      code = 1;
    }
  }
  host.Shutdown();
  return code;
}
