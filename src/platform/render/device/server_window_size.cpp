/*
 * Asks the X server for a window's real size through the handles SDL holds, and returns false
 * where X is not in use.
 */
#include "platform/render/device/server_window_size.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef PINFISH_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace pf {

bool ServerWindowSize(SDL_Window* window, int& width, int& height) {
#ifdef PINFISH_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Waits until the server has handled the requests already sent, so a resize just asked for shows
  // in the answer.
  XSync(info.info.x11.display, False);
  XWindowAttributes a;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) return false;
  width = a.width;
  height = a.height;
  return true;
#else
  (void)window;
  (void)width;
  (void)height;
  return false;
#endif
}

}  // namespace pf
