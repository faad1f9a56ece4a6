/*
 * Collects step and render times in two parallel lists and reduces them to a median, a 99th
 * percentile and a maximum. Record appends to both lists together and trims them alike, so one
 * index means one frame in both. Summarise sorts a copy, because the recent figures rely on the
 * lists staying in recording order.
 */
#include "platform/core/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pf {

void FrameStats::Record(double stepMs, double renderMs) {
  // A negative or non-finite time is stored as 0: the lists stay in step, and no NaN reaches
  // std::sort, whose ordering it would break.
  step_.push_back(std::isfinite(stepMs) ? std::max(stepMs, 0.0) : 0.0);
  render_.push_back(std::isfinite(renderMs) ? std::max(renderMs, 0.0) : 0.0);
  ++frames_;
  // Trimming waits until the lists hold twice keepLast_, so the cost of moving elements is spread
  // over many frames. With 100, the 200th entry drops the oldest 100.
  if (keepLast_ > 0 && step_.size() >= 2 * keepLast_) {
    step_.erase(step_.begin(), step_.end() - static_cast<std::ptrdiff_t>(keepLast_));
    render_.erase(render_.begin(), render_.end() - static_cast<std::ptrdiff_t>(keepLast_));
  }
}

FrameStats::Summary FrameStats::Summarise(const std::vector<double>& all, size_t lastN) {
  Summary s;
  if (all.empty()) return s;
  // A lastN of 0, or one not below the list's size, selects the whole list.
  size_t from = lastN > 0 && lastN < all.size() ? all.size() - lastN : 0;
  std::vector<double> v(all.begin() + static_cast<std::ptrdiff_t>(from), all.end());
  std::sort(v.begin(), v.end());
  // Nearest rank: the smallest value at or above that share of the frames.
  auto rank = [&](double q) {
    size_t k = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    // Ranks count from 1, hence the subtraction. For 10 frames p50 gives rank 5, index 4, and p99
    // gives ceil(9.9) = 10, index 9, the slowest frame.
    return v[std::clamp<size_t>(k, 1, v.size()) - 1];
  };
  s.p50 = rank(0.50);
  s.p99 = rank(0.99);
  s.max = v.back();
  return s;
}

namespace {
double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }
}  // namespace

Var FrameStats::ToVar() const {
  Summary r = Render(), s = Step();
  Var o = Var::MakeObject();
  o.Set("renderMsP50", Var(Round3(r.p50)));
  o.Set("renderMsP99", Var(Round3(r.p99)));
  o.Set("renderMsMax", Var(Round3(r.max)));
  o.Set("stepMsP50", Var(Round3(s.p50)));
  o.Set("stepMsP99", Var(Round3(s.p99)));
  o.Set("stepMsMax", Var(Round3(s.max)));
  o.Set("frames", Var(static_cast<int>(Frames())));
  return o;
}

std::string FrameStats::OverlayText(double fps) const {
  constexpr size_t kRecent = 120;
  Summary r = RecentRender(kRecent), s = RecentStep(kRecent);
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "%.0f fps\nrender ms  p50 %.2f  p99 %.2f  max %.2f\nstep ms    p50 %.2f  p99 %.2f  max %.2f",
                fps, r.p50, r.p99, r.max, s.p50, s.p99, s.max);
  return buf;
}

}  // namespace pf
