#include "app/WindowRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>
#include <utility>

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
#include "platform/store/settings.h"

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
  std::string text = stats.OverlayText(fps) + "\n" + device.PresentPath();
  Vec2 m = device.MeasureText(text, size, false);
  float pad = size * 0.5f;
  device.FillRoundedRect({pad, pad, m.x + 2 * pad, m.y + 2 * pad}, pad, Color{0.02f, 0.06f, 0.08f, 0.72f});
  device.DrawText(text, size, false, {2 * pad, 2 * pad}, TextAlignH::Left, TextAlignV::Top, Color{1, 1, 1, 1});
}

// The window's state kept across runs in the settings store: "WindowSize" ("WxH", points,
// the size when not full screen) and "WindowFullScreen" (1 or 0).
const char* const kWindowSizeKey = "WindowSize";
const char* const kWindowFullScreenKey = "WindowFullScreen";

void RestoreWindowState(RenderDevice& device, bool sizeGiven) {
  int w = 0, h = 0;
  std::string size = Settings().GetString(kWindowSizeKey, "");
  if (!sizeGiven && std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2 && w >= 200 && h >= 200 && w <= 16384 && h <= 16384)
    device.SetWindowedSize(w, h);
  if (Settings().HasKey(kWindowFullScreenKey)) OS::Get().SetFullScreen(Settings().GetInt(kWindowFullScreenKey, 0) != 0);
}

// What the game asked of the OS service (the first run's switch, F11) reaches the window;
// the state is stored as soon as the window has it.
void ApplyFullScreen(RenderDevice& device) {
  bool want = OS::Get().FullScreen();
  if (want == device.FullScreen()) return;
  if (!device.SetFullScreen(want)) {
    OS::Get().SetFullScreen(device.FullScreen());
    return;
  }
  Settings().SetInt(kWindowFullScreenKey, want ? 1 : 0);
}

void SaveWindowSize(const RenderDevice& device) {
  Vec2 s = device.WindowedSize();
  if (s.x <= 0 || s.y <= 0) return;
  Settings().SetString(kWindowSizeKey, std::to_string(static_cast<int>(s.x)) + "x" + std::to_string(static_cast<int>(s.y)));
}

// What one windowed run holds, shared by its steps. Made once the window is open: the
// events start the window's text input.
struct WindowSession {
  WindowSession(std::unique_ptr<RenderDevice> d, size_t statsKept) : device(std::move(d)), stats(statsKept) {}
  std::unique_ptr<RenderDevice> device;
  WindowEvents events;
  SceneRenderer renderer;
  FrameStats stats;
  bool showStats = false;
  double fps = 0;
  double frameStart = 0;
};

// The window, at the options' size; the options then hold its drawable size. Null (with a
// line on stderr) when there is no display.
std::unique_ptr<RenderDevice> OpenWindow(HostOptions& options) {
  std::string why;
  if (!OpenDisplay(why)) {
    std::fprintf(stderr, "pinfish: no display to open a window on (%s); run `pinfish --headless` instead\n",
                 why.c_str());
    return nullptr;
  }
  WindowOptions w;
  w.width = options.width;
  w.height = options.height;
  auto device = RenderDevice::CreateWindowed(w, &why);
  if (!device) {
    std::fprintf(stderr, "pinfish: no display to open a window on (%s); run `pinfish --headless` instead\n",
                 why.c_str());
    CloseDisplay();
    return nullptr;
  }
  Vec2 px = device->PixelSize();
  options.width = static_cast<int>(px.x);
  options.height = static_cast<int>(px.y);
  return device;
}

// The frame draws before its destroy flush and scene load (Engine::Frame).
void DrawEveryFrame(WindowSession& s, GameHost& host) {
  engine().SetRenderHook([&s, &host] {
    double drawStart = WallClockSeconds();
    const double stepMs = (drawStart - s.frameStart) * 1000.0;
    // What is drawn over the scene goes through every pass as well.
    s.renderer.DrawChanged(*s.device, [&] {
      GameHost::DrawFocusRing(*s.device);
      host.DrawTapMarks(*s.device);
      if (s.showStats) DrawStatsOverlay(*s.device, s.stats, s.fps);
    });
    s.stats.Record(stepMs, (WallClockSeconds() - drawStart) * 1000.0);
  });
}

// With --dump-state the dump is also rewritten about once a second while the window runs (a
// whole file at a time, by rename): a script driving the window waits for what it shows
// instead of guessing how long a loaded machine takes.
void LiveDump(const WindowSession& s, const std::string& path) {
  std::string err;
  Vec2 win = s.device->WindowSize(), pix = s.device->PixelSize();
  const std::string part = path + ".part";
  if (StateDump::Write(part, Screen().width, Screen().height, err, nullptr, win.x > 0 ? pix.x / win.x : 1.0)) {
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
  }
}

// Frames at the display's pace until the window closes, the game quits, `seconds` of play
// have passed (when >= 0) or a fatal error, which is shown.
void Play(WindowSession& s, GameHost& host, double seconds, const std::string& liveDump) {
  FramePacer pacer(DisplayRefreshRate());
  double last = WallClockSeconds();
  double lastDump = last;
  bool running = true;
  double played = 0;
  while (running && !OS::Get().QuitRequested()) {
    ApplyFullScreen(*s.device);
    // --seconds closes the window after that much play (for scripted checks under Xvfb).
    if (seconds >= 0 && played >= seconds) break;
    running = s.events.Pump(s.device->WindowSize(), s.device->PixelSize());
    if (s.events.StatsKeyPressed()) s.showStats = !s.showStats;
    if (s.events.FullScreenKeyPressed()) OS::Get().SetFullScreen(!s.device->FullScreen());
    if (s.events.PictureLost()) s.device->ForgetFrame();
    double now = WallClockSeconds();
    double dt = now - last;
    last = now;
    if (dt > 0.1) dt = 0.1;  // a stall (window drag) is not simulated time
    if (dt > 0) s.fps = s.fps <= 0 ? 1.0 / dt : s.fps + (1.0 / dt - s.fps) * 0.05;
    s.frameStart = WallClockSeconds();
    const int replays = host.Replays();
    host.Frame(static_cast<float>(dt));
    s.renderer.PrepareIfLoaded(*s.device);  // a scene loaded at the end of this frame
    played += dt;
    if (host.Replays() != replays) last = WallClockSeconds();
    if (!liveDump.empty() && WallClockSeconds() - lastDump >= 1.0) {
      LiveDump(s, liveDump);
      lastDump = WallClockSeconds();
    }
    if (host.FatalError()) {
      std::fprintf(stderr, "pinfish: %s\n", engine().LastError().c_str());
      ShowError(*s.device, s.events, engine().LastError(), seconds < 0 ? -1 : seconds - played);
      break;
    }
    pacer.EndFrame();
  }
}

// --screenshot and --dump-state; the exit code of the run.
int WriteOutputs(WindowSession& s, const HostOptions& options, const GameHost& host) {
  int code = host.FatalError() || !host.SaveRecord() ? 1 : 0;
  if (!options.screenshot.empty() && !GameHost::SaveScreenshot(*s.device, options.screenshot, &host)) code = 1;
  if (!options.dumpState.empty()) {
    std::string err;
    Vec2 win = s.device->WindowSize(), pix = s.device->PixelSize();
    double pixelsPerPoint = win.x > 0 ? pix.x / win.x : 1.0;
    if (!StateDump::Write(options.dumpState, Screen().width, Screen().height, err, options.stats ? &s.stats : nullptr,
                          pixelsPerPoint)) {
      std::fprintf(stderr, "pinfish: %s\n", err.c_str());
      code = 1;
    }
  }
  return code;
}

}  // namespace

int WindowRunner::Run(const HostOptions& o) {
  HostOptions options = o;
  if (!options.sizeGiven) {
    options.width = 540;
    options.height = 960;
    options.sizeGiven = true;  // the window's size: a record made at another asks for --size
  }
  std::string inUse;
  if (!GameHost::ClaimSave(options, inUse)) {
    std::fprintf(stderr, "pinfish: %s\n", inUse.c_str());
    std::string why;
    if (OpenDisplay(why)) {
      ShowMessageBox(OS::kProductName, "Pinfish is already running on these saves.\n\n" + inUse + ".");
      CloseDisplay();
    }
    return GameHost::kSaveInUse;
  }
  auto device = OpenWindow(options);
  if (!device) return kNoDisplay;
  // With --stats the dump describes the whole session; otherwise the overlay needs only
  // the last few seconds.
  WindowSession s(std::move(device), options.stats ? 0 : 600);
  OS::Get().SetLaunchBrowser(true);
  GameHost host(options);
  int code = 1;
  if (host.Start(false)) {
    RestoreWindowState(*s.device, o.sizeGiven);
    DrawEveryFrame(s, host);
    Play(s, host, options.seconds, options.dumpState);
    SaveWindowSize(*s.device);
    code = WriteOutputs(s, options, host);
  } else {
    // A bad asset is shown, not just logged: the player sees why nothing starts.
    ShowError(*s.device, s.events,
              engine().LastError().empty() ? "the game could not start (see the log)" : engine().LastError(),
              options.seconds);
  }
  host.Shutdown();
  s.device.reset();
  CloseDisplay();
  return code;
}
