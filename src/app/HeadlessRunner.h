#pragma once
// --headless: fixed 60 frames per second of simulated time, seeded, no window;
// screenshots through the offscreen software renderer.
#include "app/HostOptions.h"

class HeadlessRunner {
 public:
  static int Run(const HostOptions& options);
};
