/*
 * Keeps the last copied text in a process-wide string that Text() answers from, and hands it to
 * SDL's clipboard when a video driver is running; if SDL fails, the held text stays.
 */
#include "platform/os/clipboard.h"

#include <SDL2/SDL.h>

#include "platform/core/log.h"
#include "platform/core/run_state.h"

namespace pf {

namespace {
std::string& Held() {
  static std::string text;
  return text;
}
RunStateReset resetClipboard([] { Held().clear(); });
}  // namespace

void Clipboard::SetText(const std::string& text) {
  Held() = text;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetCurrentVideoDriver()) {
    if (SDL_SetClipboardText(text.c_str()) != 0) LogError(std::string("clipboard: ") + SDL_GetError());
  }
}

std::string Clipboard::Text() { return Held(); }

void Clipboard::Reset() { Held().clear(); }

}  // namespace pf
