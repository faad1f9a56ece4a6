#pragma once
// The game in a window: the mouse is the finger, Esc is the device's back key.
#include "app/HostOptions.h"

class WindowRunner {
 public:
  static constexpr int kNoDisplay = 3;  // exit code when no window can be opened
  static int Run(const HostOptions& options);
};
