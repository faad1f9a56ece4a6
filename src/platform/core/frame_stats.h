#pragma once
// Per-frame timings of a run: how long each frame's simulation step and its drawing took.
// The host records every frame; percentiles come from all of them, the overlay's recent
// figures from the last second or so.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/var.h"

namespace pf {

class FrameStats {
 public:
  // keepLast > 0: only that many recent frames are kept (a long window session); the
  // figures then describe those, while Frames() still counts every frame recorded.
  explicit FrameStats(size_t keepLast = 0) : keepLast_(keepLast) {}
  void Record(double stepMs, double renderMs);
  size_t Frames() const { return frames_; }

  struct Summary {
    double p50 = 0, p99 = 0, max = 0;
  };
  Summary Step() const { return Summarise(step_, 0); }
  Summary Render() const { return Summarise(render_, 0); }
  // Over the last `frames` frames only.
  Summary RecentStep(size_t frames) const { return Summarise(step_, frames); }
  Summary RecentRender(size_t frames) const { return Summarise(render_, frames); }

  // { "renderMsP50", "renderMsP99", "renderMsMax", "stepMsP50", "stepMsP99", "stepMsMax", "frames" }
  Var ToVar() const;
  // A few lines for the window's overlay: frames per second and the recent figures.
  std::string OverlayText(double fps) const;

 private:
  static Summary Summarise(const std::vector<double>& all, size_t lastN);
  size_t keepLast_;
  size_t frames_ = 0;
  std::vector<double> step_, render_;
};

}  // namespace pf
