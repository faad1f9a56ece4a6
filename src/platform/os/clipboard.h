#pragma once
// The system clipboard. In a window it is the desktop's clipboard; headless runs keep the
// text here, where tests and the state dump read it.
#include <string>

namespace pf {

class Clipboard {
 public:
  static void SetText(const std::string& text);
  static std::string Text();
  static void Reset();  // a new run starts with nothing copied
};

}  // namespace pf
