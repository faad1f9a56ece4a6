#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "platform/core/engine.h"
#include "platform/core/frame_stats.h"
#include "platform/input/input.h"
#include "platform/input/input_window.h"
#include "platform/os/os.h"
#include "platform/render/device/render_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/core/time.h"

using namespace pf;

namespace {
// Draws the message until the window is closed (or `seconds` pass, when >= 0).
void ShowError(RenderDevice& device, WindowEvents& events, const std::string& message, double seconds) {
  const double start = WallClockSeconds();
  // Long asset paths wrap at path separators so the message fits the window.
  std::string wrapped;
  int col = 0;
  for (char ch : message) {
    wrapped.push_back(ch);
    ++col;
    if ((ch == '/' || ch == ' ') && col > 34) {
      wrapped.push_back('\n');
      col = 0;
    }
  }
  for (;;) {
    if (!events.Pump(device.WindowSize(), device.PixelSize()) || events.EscapePressed()) return;
    Vec2 px = device.PixelSize();
    device.Clear(Color::FromRGBA(0x263238ff));
    device.DrawText("Pinfish could not load its assets", px.y * 0.03f, true, {px.x / 2, px.y * 0.3f},
                    TextAlignH::Center, TextAlignV::Middle, Color::FromRGBA(0xff8a80ff));
    device.DrawText(wrapped, px.y * 0.02f, false, {px.x / 2, px.y * 0.5f}, TextAlignH::Center, TextAlignV::Middle,
                    Color{1, 1, 1, 1});
    device.Present();
    if (seconds >= 0 && WallClockSeconds() - start >= seconds) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
}

// Frames per second and the recent frame times, top left over the game (F3).
void DrawStatsOverlay(RenderDevice& device, const FrameStats& stats, double fps) {
  Vec2 px = device.PixelSize();
  float size = std::max(11.0f, px.y * 0.017f);
  std::string text = stats.OverlayText(fps);
  Vec2 m = device.MeasureText(text, size, false);
  float pad = size * 0.5f;
  device.FillRoundedRect({pad, pad, m.x + 2 * pad, m.y + 2 * pad}, pad, Color{0.02f, 0.06f, 0.08f, 0.72f});
  device.DrawText(text, size, false, {2 * pad, 2 * pad}, TextAlignH::Left, TextAlignV::Top, Color{1, 1, 1, 1});
}

}  // namespace

int WindowRunner::Run(const HostOptions& o) {
  HostOptions options = o;
  if (!options.sizeGiven) {
    options.width = 540;
    options.height = 960;
    options.sizeGiven = true;  // the window's size: a record made at another asks for --size
  }
  std::string why;
  if (!OpenDisplay(why)) {
    std::fprintf(stderr, "pinfish: no display to open a window on (%s); run `pinfish --headless` instead\n",
                 why.c_str());
    return kNoDisplay;
  }
  WindowOptions w;
  w.width = options.width;
  w.height = options.height;
  std::string err;
  auto device = RenderDevice::CreateWindowed(w, &err);
  if (!device) {
    std::fprintf(stderr, "pinfish: no display to open a window on (%s); run `pinfish --headless` instead\n",
                 err.c_str());
    CloseDisplay();
    return kNoDisplay;
  }
  Vec2 px = device->PixelSize();
  options.width = static_cast<int>(px.x);
  options.height = static_cast<int>(px.y);
  OS::Get().SetLaunchBrowser(true);
  WindowEvents events;
  GameHost host(options);
  if (!host.Start(false)) {
    // A bad asset is shown, not just logged: the player sees why nothing starts.
    ShowError(*device, events, engine().LastError().empty() ? "the game could not start (see the log)" : engine().LastError(),
              options.seconds);
    host.Shutdown();
    device.reset();
    CloseDisplay();
    return 1;
  }
  SceneRenderer renderer;
  // With --stats the dump describes the whole session; otherwise the overlay needs only
  // the last few seconds.
  FrameStats stats(options.stats ? 0 : 600);
  bool showStats = false;
  double fps = 0;
  double frameStart = 0;
  // The frame draws before its destroy flush and scene load (Engine::Frame).
  engine().SetRenderHook([&] {
    double drawStart = WallClockSeconds();
    renderer.Draw(*device);
    GameHost::DrawFocusRing(*device);
    host.DrawTapMarks(*device);
    stats.Record((drawStart - frameStart) * 1000.0, (WallClockSeconds() - drawStart) * 1000.0);
    if (showStats) DrawStatsOverlay(*device, stats, fps);
    device->Present();
  });
  FramePacer pacer(DisplayRefreshRate());
  double last = WallClockSeconds();
  bool running = true;
  double played = 0;
  bool fullScreen = false;  // what the window shows; the game asks through the OS service
  while (running && !OS::Get().QuitRequested()) {
    if (OS::Get().FullScreen() != fullScreen) {
      fullScreen = OS::Get().FullScreen();
      device->SetFullScreen(fullScreen);
    }
    // --seconds closes the window after that much play (for scripted checks under Xvfb).
    if (options.seconds >= 0 && played >= options.seconds) break;
    running = events.Pump(device->WindowSize(), device->PixelSize());
    if (events.StatsKeyPressed()) showStats = !showStats;
    double now = WallClockSeconds();
    double dt = now - last;
    last = now;
    if (dt > 0.1) dt = 0.1;  // a stall (window drag) is not simulated time
    if (dt > 0) fps = fps <= 0 ? 1.0 / dt : fps + (1.0 / dt - fps) * 0.05;
    frameStart = WallClockSeconds();
    const int replays = host.Replays();
    host.Frame(static_cast<float>(dt));
    played += dt;
    if (host.Replays() != replays) last = WallClockSeconds();
    if (host.FatalError()) {
      std::fprintf(stderr, "pinfish: %s\n", engine().LastError().c_str());
      ShowError(*device, events, engine().LastError(), options.seconds < 0 ? -1 : options.seconds - played);
      break;
    }
    pacer.EndFrame();
  }
  int code = host.FatalError() || !host.SaveRecord() ? 1 : 0;
  if (!options.screenshot.empty() && !GameHost::SaveScreenshot(*device, options.screenshot, &host)) code = 1;
  if (!options.dumpState.empty()) {
    Vec2 win = device->WindowSize(), pix = device->PixelSize();
    double pixelsPerPoint = win.x > 0 ? pix.x / win.x : 1.0;
    if (!StateDump::Write(options.dumpState, Screen().width, Screen().height, err, options.stats ? &stats : nullptr,
                          pixelsPerPoint)) {
      std::fprintf(stderr, "pinfish: %s\n", err.c_str());
      code = 1;
    }
  }
  host.Shutdown();
  device.reset();
  CloseDisplay();
  return code;
}
