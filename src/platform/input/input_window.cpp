#include "platform/input/input_window.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/input/input.h"

namespace pf {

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
    case SDLK_F3: return Key::F3;
    default: return Key::None;
  }
}
}  // namespace

bool OpenDisplay(std::string& why) {
  // SDL falls back to its offscreen or dummy video drivers when there is no display:
  // a window there would be invisible, so that counts as no display.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    why = "no DISPLAY or WAYLAND_DISPLAY";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    why = SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  if (name.empty() || name == "offscreen" || name == "dummy") {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "only the \"" + name + "\" video driver";
    return false;
  }
  return true;
}

void CloseDisplay() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

double DisplayRefreshRate() {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

WindowEvents::WindowEvents() { SDL_StartTextInput(); }

bool WindowEvents::Pump(Vec2 win, Vec2 pix) {
  escape_ = false;
  statsKey_ = false;
  pictureLost_ = false;
  float sx = win.x > 0 ? pix.x / win.x : 1, sy = win.y > 0 ? pix.y / win.y : 1;
  Screen().width = static_cast<int>(pix.x);
  Screen().height = static_cast<int>(pix.y);
  auto toInput = [&](int x, int y) { return Vec2{x * sx, pix.y - y * sy}; };
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
            e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          pictureLost_ = true;
        break;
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
      case SDL_KEYDOWN: {
        Key k = KeyOf(e.key.keysym.sym);
        if (k == Key::Escape) escape_ = true;
        if (k == Key::F3 && !e.key.repeat) statsKey_ = true;
        if (!e.key.repeat && k != Key::None) Input().Push({InputEvent::Type::KeyDown, {}, k});
        break;
      }
      case SDL_TEXTINPUT:
        Input().Push({InputEvent::Type::Text, {}, Key::None, e.text.text});
        break;
      case SDL_KEYUP:
        if (KeyOf(e.key.keysym.sym) != Key::None) Input().Push({InputEvent::Type::KeyUp, {}, KeyOf(e.key.keysym.sym)});
        break;
      default: break;
    }
  }
  return open;
}

}  // namespace pf
