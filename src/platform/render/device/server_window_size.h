#pragma once
// The size a window really has on the display server. SDL reports the size it asked for:
// under X with no window manager a full-screen request changes that number but not the
// window, so only the server can say whether the request was carried out.
struct SDL_Window;

namespace pf {

// False when the server cannot be asked (not X, or built without Xlib).
bool ServerWindowSize(SDL_Window* window, int& width, int& height);

}  // namespace pf
