#pragma once
// The window's side of input: opening the display, moving window events into Input(),
// and what a window loop needs to know about the display. Only the window host uses it.
#include <map>
#include <string>

#include "platform/core/types.h"
#include "platform/input/input.h"

namespace pf {

// Starts the video subsystem on a real display. False with `why` when there is none:
// no DISPLAY/WAYLAND_DISPLAY (and no SDL_VIDEODRIVER asked for), or only SDL's offscreen
// or dummy drivers, where a window would be invisible.
bool OpenDisplay(std::string& why);
void CloseDisplay();
// A modal message box with one OK button (the display must be open); false when none can be shown.
bool ShowMessageBox(const std::string& title, const std::string& message);

// Refresh rate of the main display in Hz; 60 when the display does not say.
double DisplayRefreshRate();

class WindowEvents {
 public:
  WindowEvents();  // starts text input (the text fields) and listens for game controllers
  ~WindowEvents();
  WindowEvents(const WindowEvents&) = delete;
  WindowEvents& operator=(const WindowEvents&) = delete;
  // Moves pending events into Input(): the left button is the finger, pointer positions
  // become drawable pixels with the origin bottom-left; keeps Screen() at the drawable size.
  // False once the window has been asked to close.
  // windowSize is the window in screen points, pixelSize its drawing surface (they
  // differ on a high-DPI screen).
  bool Pump(Vec2 windowSize, Vec2 pixelSize);
  // Esc (the back key) was pressed during the last Pump.
  bool EscapePressed() const { return escape_; }
  // F3 (the frame statistics overlay) was pressed during the last Pump.
  bool StatsKeyPressed() const { return statsKey_; }
  // F11 (full screen on and off) was pressed during the last Pump.
  bool FullScreenKeyPressed() const { return fullScreenKey_; }
  // The window was uncovered, resized or shown again during the last Pump: what it shows
  // must be drawn in full.
  bool PictureLost() const { return pictureLost_; }

 private:
  void PadAxis(int axis, int value);

  bool escape_ = false;
  bool statsKey_ = false;
  bool fullScreenKey_ = false;
  bool pictureLost_ = false;
  bool padsReady_ = false;
  std::map<int, void*> pads_;  // open controllers by joystick instance id
  Key stickX_ = Key::None, stickY_ = Key::None;
};

}  // namespace pf
