#pragma once
// The --dump-state document: scene, settings, statics, texts (and what the
// physics and interface services add), as JSON.
#include <string>

#include "platform/core/frame_stats.h"
#include "platform/core/var.h"

class StateDump {
 public:
  // With `frameStats` the document also has "frameStats" (the run's frame times). The screen
  // part is in drawable pixels; "pixelsPerPoint" (drawable over window size, 2 on a doubled
  // high-DPI screen) turns them into the window coordinates a tool outside the game clicks at.
  static pf::Var Build(int windowWidth, int windowHeight, const pf::FrameStats* frameStats = nullptr,
                       double pixelsPerPoint = 1.0);
  static bool Write(const std::string& path, int windowWidth, int windowHeight, std::string& err,
                    const pf::FrameStats* frameStats = nullptr, double pixelsPerPoint = 1.0);
};
