#pragma once
// The --dump-state document: scene, settings, statics, texts (and what the
// physics and interface services add), as JSON.
#include <string>

#include "platform/core/frame_stats.h"
#include "platform/core/var.h"

class StateDump {
 public:
  // With `frameStats` the document also has "frameStats" (the run's frame times).
  static pf::Var Build(int windowWidth, int windowHeight, const pf::FrameStats* frameStats = nullptr);
  static bool Write(const std::string& path, int windowWidth, int windowHeight, std::string& err,
                    const pf::FrameStats* frameStats = nullptr);
};
