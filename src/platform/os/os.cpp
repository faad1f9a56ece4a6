/*
 * Records in order what the game asks of the system and acts on it where the desktop can.
 * OpenURL() lets a link through IsAllowedUrl() first, then records it, and starts the browser only
 * when the host has switched that on.
 */
#include "platform/os/os.h"

#include <SDL2/SDL.h>

#include <cctype>

#include "platform/core/log.h"

namespace pf {

OS& OS::Get() {
  static OS* os = new OS;
  return *os;
}

bool OS::IsAllowedUrl(const std::string& url) {
  size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  std::string scheme;
  // Schemes are compared in lower case; the cast is needed because tolower is undefined for
  // negative char values.
  for (size_t i = 0; i < colon; ++i) scheme.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(url[i]))));
  if (scheme != "http" && scheme != "https" && scheme != "market") return false;
  for (unsigned char c : url)
    if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
  return true;
}

bool OS::OpenURL(const std::string& url) {
  if (!IsAllowedUrl(url)) {
    LogError("refused to open \"" + url + "\": only http, https and market links are opened");
    return false;
  }
  requests_.push_back("open " + url);
  LogInfo("open URL " + url);
  if (launchBrowser_ && url.rfind("market:", 0) != 0) {
    if (SDL_OpenURL(url.c_str()) != 0) LogError(std::string("could not open the browser: ") + SDL_GetError());
  }
  return true;
}

void OS::Vibrate(int ms) {
  requests_.push_back("vibrate " + std::to_string(ms));
  LogInfo("vibrate " + std::to_string(ms) + " ms");
}

void OS::MoveToBackgroundAndQuit() {
  requests_.push_back("quit");
  quit_ = true;
}

// Every field returns to its default, so browser launching is off again until the host calls
// SetLaunchBrowser().
void OS::Reset() { *this = OS(); }

}  // namespace pf
