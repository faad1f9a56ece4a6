#include "app/WindowRunner.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

#include "app/GameHost.h"
#include "app/StateDump.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/os.h"
#include "platform/render_device.h"
#include "platform/scene_renderer.h"

using namespace pf;

namespace {
Key KeyOf(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: case SDLK_AC_BACK: return Key::Escape;
    case SDLK_f: return Key::F;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_BACKSPACE: return Key::Backspace;
    default: return Key::None;
  }
}
// Draws the message until the window is closed (or `seconds` pass, when >= 0).
void ShowError(RenderDevice& device, const std::string& message, double seconds) {
  Uint64 start = SDL_GetTicks64();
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
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT || (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE)) return;
    Vec2 px = device.PixelSize();
    device.Clear(Color::FromRGBA(0x263238ff));
    device.DrawText("Pinfish could not load its assets", px.y * 0.03f, true, {px.x / 2, px.y * 0.3f},
                    TextAlignH::Center, TextAlignV::Middle, Color::FromRGBA(0xff8a80ff));
    device.DrawText(wrapped, px.y * 0.02f, false, {px.x / 2, px.y * 0.5f}, TextAlignH::Center, TextAlignV::Middle,
                    Color{1, 1, 1, 1});
    device.Present();
    if (seconds >= 0 && (SDL_GetTicks64() - start) / 1000.0 >= seconds) return;
    SDL_Delay(30);
  }
}

}  // namespace

int WindowRunner::Run(const HostOptions& o) {
  HostOptions options = o;
  if (!options.sizeGiven) {
    options.width = 540;
    options.height = 960;
  }
  // SDL falls back to its offscreen or dummy video drivers when there is no display:
  // a window there would be invisible, so that counts as no display.
  const bool noDisplayEnv = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER");
  if (noDisplayEnv || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "pinfish: no display to open a window on; run `pinfish --headless` instead\n");
    return kNoDisplay;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string driverName = driver ? driver : "";
  if (driverName.empty() || driverName == "offscreen" || driverName == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::fprintf(stderr, "pinfish: no display to open a window on; run `pinfish --headless` instead\n");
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
    return kNoDisplay;
  }
  Vec2 px = device->PixelSize();
  options.width = static_cast<int>(px.x);
  options.height = static_cast<int>(px.y);
  OS::Get().SetLaunchBrowser(true);
  GameHost host(options);
  if (!host.Start(false)) {
    // A bad asset is shown, not just logged: the player sees why nothing starts.
    ShowError(*device, engine().LastError().empty() ? "the game could not start (see the log)" : engine().LastError(),
              options.seconds);
    host.Shutdown();
    return 1;
  }
  SceneRenderer renderer;
  SDL_StartTextInput();  // text fields (the developer scene's level number)
  Uint64 last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  bool running = true;
  double played = 0;
  while (running && !OS::Get().QuitRequested()) {
    // --seconds closes the window after that much play (for scripted checks under Xvfb).
    if (options.seconds >= 0 && played >= options.seconds) break;
    Vec2 win = device->WindowSize();
    Vec2 pix = device->PixelSize();
    float sx = win.x > 0 ? pix.x / win.x : 1, sy = win.y > 0 ? pix.y / win.y : 1;
    Screen().width = static_cast<int>(pix.x);
    Screen().height = static_cast<int>(pix.y);
    auto toInput = [&](int x, int y) { return Vec2{x * sx, pix.y - y * sy}; };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: running = false; break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT)
            Input().Push({InputEvent::Type::PointerDown, toInput(e.button.x, e.button.y), Key::None});
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT)
            Input().Push({InputEvent::Type::PointerUp, toInput(e.button.x, e.button.y), Key::None});
          break;
        case SDL_MOUSEMOTION:
          Input().Push({InputEvent::Type::PointerMove, toInput(e.motion.x, e.motion.y), Key::None});
          break;
        case SDL_KEYDOWN:
          if (!e.key.repeat && KeyOf(e.key.keysym.sym) != Key::None)
            Input().Push({InputEvent::Type::KeyDown, {}, KeyOf(e.key.keysym.sym)});
          break;
        case SDL_TEXTINPUT:
          Input().Push({InputEvent::Type::Text, {}, Key::None, e.text.text});
          break;
        case SDL_KEYUP:
          if (KeyOf(e.key.keysym.sym) != Key::None) Input().Push({InputEvent::Type::KeyUp, {}, KeyOf(e.key.keysym.sym)});
          break;
        default: break;
      }
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = static_cast<double>(now - last) / freq;
    last = now;
    if (dt > 0.1) dt = 0.1;  // a stall (window drag) is not simulated time
    host.Frame(static_cast<float>(dt));
    played += dt;
    if (host.FatalError()) {
      std::fprintf(stderr, "pinfish: %s\n", engine().LastError().c_str());
      ShowError(*device, engine().LastError(), options.seconds < 0 ? -1 : options.seconds - played);
      break;
    }
    renderer.Draw(*device);
    device->Present();
  }
  int code = host.FatalError() ? 1 : 0;
  if (!options.screenshot.empty() && !GameHost::SaveScreenshot(*device, options.screenshot)) code = 1;
  if (!options.dumpState.empty()) {
    if (!StateDump::Write(options.dumpState, Screen().width, Screen().height, err)) {
      std::fprintf(stderr, "pinfish: %s\n", err.c_str());
      code = 1;
    }
  }
  host.Shutdown();
  return code;
}
