#pragma once
// The desktop's notification service (a D-Bus session service, through libnotify). Headless
// runs and sessions without a bus have none: callers keep what they could not show.
#include <string>

namespace pf {

class DesktopNotifier {
 public:
  // True when a session bus is there and a notification server answers on it. `why` says
  // what is missing otherwise.
  static bool Available(std::string* why);
  // Shows one pop-up; false (with `why`) when the service refused it.
  static bool Show(const std::string& title, const std::string& message, std::string* why);
};

}  // namespace pf
