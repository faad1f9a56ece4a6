/*
 * Turns SDL's window, mouse, keyboard, text and controller events into InputEvents queued in
 * Input(), and wraps the SDL video start and stop, error box and refresh rate. Pump drains SDL's
 * queue and pushes in arrival order, but a key or press reads as down only once
 * InputState::BeginFrame takes that queue. Keyboard keys, pad buttons and the left stick end up as
 * the same Key values, so later code handles them alike. What concerns the window's owner, such as
 * a lost picture or the full screen key, stays in flags that hold until the next Pump.
 */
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
    // Shift is read when the event is handled, not stored with it, so a Tab's release can map to
    // another key than its press did.
    case SDLK_TAB: return (SDL_GetModState() & KMOD_SHIFT) ? Key::BackTab : Key::Tab;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_SPACE: return Key::Space;
    case SDLK_p: return Key::P;
    case SDLK_r: return Key::R;
    case SDLK_n: return Key::N;
    default: return Key::None;
  }
}

// A game controller's buttons as the keys they stand for: the D-pad moves the focus, A acts,
// B is the back key, Start pauses.
Key PadKey(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Key::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Key::Right;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Key::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Key::Down;
    case SDL_CONTROLLER_BUTTON_A: return Key::Return;
    case SDL_CONTROLLER_BUTTON_B: return Key::Escape;
    case SDL_CONTROLLER_BUTTON_START: return Key::P;
    case SDL_CONTROLLER_BUTTON_X: return Key::R;
    case SDL_CONTROLLER_BUTTON_Y: return Key::N;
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
  // SDL_VIDEODRIVER=dummy passes the environment check above, so the driver really in use decides
  // here.
  const char* driver = SDL_GetCurrentVideoDriver();
  std::string name = driver ? driver : "";
  if (name.empty() || name == "offscreen" || name == "dummy") {
    // Balances the init above: after a false return there is nothing left for CloseDisplay to
    // undo.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    why = "only the \"" + name + "\" video driver";
    return false;
  }
  return true;
}

void CloseDisplay() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

bool ShowMessageBox(const std::string& title, const std::string& message) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), message.c_str(), nullptr) == 0;
}

double DisplayRefreshRate() {
  SDL_DisplayMode mode;
  // Asks display 0, whichever display the window is on. SDL gives a rate of 0 when it does not
  // know, and then 60 stands in.
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

WindowEvents::WindowEvents() {
  // SDL sends SDL_TEXTINPUT only while text input is started, and Pump makes its Text events from
  // those.
  SDL_StartTextInput();
  // Controllers plugged in before the start arrive as device-added events too.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0) padsReady_ = true;
}

WindowEvents::~WindowEvents() {
  // Pads are closed while their subsystem still runs; it is quit only if the constructor managed
  // to start it.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
  pads_.clear();
  if (padsReady_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void WindowEvents::PadAxis(int axis, int value) {
  // The left stick is a D-pad with a dead zone; it must come back near the middle before it
  // counts again, so a held stick moves the focus once.
  constexpr int kPress = 20000, kRelease = 12000;
  const bool horizontal = axis == SDL_CONTROLLER_AXIS_LEFTX;
  if (!horizontal && axis != SDL_CONTROLLER_AXIS_LEFTY) return;
  // A reference, so each axis keeps its own held key from one event to the next.
  Key& held = horizontal ? stickX_ : stickY_;
  Key want = value <= -kPress ? (horizontal ? Key::Left : Key::Up)
             : value >= kPress ? (horizontal ? Key::Right : Key::Down)
                               : Key::None;
  // Moving X to 21000 presses Right; at 15000 it is still held, and at 11000 it is released. A
  // stick thrown straight to the other side sends nothing until it has been read inside the
  // release zone.
  if (want == Key::None && (value > -kRelease && value < kRelease) && held != Key::None) {
    Input().Push({InputEvent::Type::KeyUp, {}, held});
    held = Key::None;
  } else if (want != Key::None && held == Key::None) {
    held = want;
    Input().Push({InputEvent::Type::KeyDown, {}, held});
  }
}

// `win` is the size SDL's mouse coordinates are in, `pix` the size in pixels. With 360x640 and
// 720x1280, a click at (100, 50) becomes (200, 1180), counted from the bottom. A quit event makes
// the result false, yet the remaining events are still drained.
bool WindowEvents::Pump(Vec2 win, Vec2 pix) {
  escape_ = false;
  statsKey_ = false;
  fullScreenKey_ = false;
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
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) fullScreenKey_ = true;
        // The recorder writes a "key" line for each KeyDown it is given, so a key held down must
        // arrive as one press.
        if (!e.key.repeat && k != Key::None) Input().Push({InputEvent::Type::KeyDown, {}, k});
        break;
      }
      case SDL_TEXTINPUT:
        Input().Push({InputEvent::Type::Text, {}, Key::None, e.text.text});
        break;
      case SDL_KEYUP:
        // BeginFrame ignores the release of a key that is not held, so the extra KeyUp has no
        // effect.
        if (e.key.keysym.sym == SDLK_TAB) {
          // Shift may change between the press and the release: both Tabs come up.
          Input().Push({InputEvent::Type::KeyUp, {}, Key::Tab});
          Input().Push({InputEvent::Type::KeyUp, {}, Key::BackTab});
        } else if (KeyOf(e.key.keysym.sym) != Key::None) {
          Input().Push({InputEvent::Type::KeyUp, {}, KeyOf(e.key.keysym.sym)});
        }
        break;
      case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
          // `which` is a device index in the added event but an instance id in the removed one, so
          // pads are stored by instance id.
          SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
          // SDL counts opens of the same pad; closing the second one leaves a single open for the
          // removal to undo.
          if (pads_.count(id)) SDL_GameControllerClose(pad);
          else pads_[id] = pad;
        }
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
          SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
          pads_.erase(it);
        }
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP: {
        Key k = PadKey(e.cbutton.button);
        if (k == Key::None) break;
        bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
        if (down && k == Key::Escape) escape_ = true;
        Input().Push({down ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp, {}, k});
        break;
      }
      case SDL_CONTROLLERAXISMOTION: PadAxis(e.caxis.axis, e.caxis.value); break;
      default: break;
    }
  }
  return open;
}

}  // namespace pf
