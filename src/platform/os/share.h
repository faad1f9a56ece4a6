#pragma once
// The share sheet. The desktop has none: the text goes to the clipboard, for the player to
// paste wherever they share, and the request is recorded with the other system requests.
#include <string>

namespace pf {

class ShareSheet {
 public:
  // True when the text is ready to share (on the desktop: copied).
  static bool Share(const std::string& title, const std::string& text);
};

}  // namespace pf
