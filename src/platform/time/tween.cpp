/*
 * Plays keyed float interpolations and evaluates the easing curves behind them. Add checks a
 * TweenDesc and appends a Tween. Update then walks the list and lets Step spend the frame's time,
 * with Begin fixing the start values once and Emit turning progress within a leg into values for
 * the callbacks. Because a callback can re-enter the service, ending a tween only marks it dead
 * and sets dirty_. The outermost IterationScope erases the marked ones through Compact when it
 * closes, so code that runs callbacks must hold such a scope.
 */
#include "platform/time/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/core/log.h"

namespace pf {
namespace {

constexpr float kPiF = 3.14159265358979323846f;
constexpr float kBackS = 1.70158f;
constexpr float kElasticPeriod = 0.3f;

// NaN counts as 0 so a bad time never reaches the curves.
float ClampT(float t) {
  // The negated test is what catches NaN, as comparisons with it are false. Written as t <= 0.0f,
  // it would let NaN through to the next line and return 1.
  if (!(t > 0.0f)) return 0.0f;
  return t < 1.0f ? t : 1.0f;
}

// Four parabolas of equal curvature (7.5625 = 2.75 squared) that meet at height 1. The first rises
// from 0 to 1 at t = 1/2.75; the others dip to 0.75, 0.9375 and 0.984375 at their centres. At t =
// 1 the last gives 0.015625 + 0.984375 = 1.
float OutBounce(float t) {
  if (t < 1.0f / 2.75f) return 7.5625f * t * t;
  if (t < 2.0f / 2.75f) { t -= 1.5f / 2.75f; return 7.5625f * t * t + 0.75f; }
  if (t < 2.5f / 2.75f) { t -= 2.25f / 2.75f; return 7.5625f * t * t + 0.9375f; }
  t -= 2.625f / 2.75f;
  return 7.5625f * t * t + 0.984375f;
}
float InBounce(float t) { return 1.0f - OutBounce(1.0f - t); }

// Needs v in [0, 1]: a larger v makes w negative, and pow of a negative base with exponent 2.2 is
// NaN. At v = 1 the sine term and the 1.2 * w boost both vanish, leaving 1.
float Spring(float v) {
  float w = 1.0f - v;
  return (std::sin(v * kPiF * (0.2f + 2.5f * v * v * v)) * std::pow(w, 2.2f) + v) * (1.0f + 1.2f * w);
}

// Negative or NaN times count as 0; +inf is kept (never starts / never ends).
float SanitiseTime(float s) { return s > 0.0f ? s : 0.0f; }

// Indexed by the numeric value of Ease, so the order must follow the enum exactly. A new ease
// needs its name here as well as a larger kEaseCount, or its slot stays a null pointer.
const char* const kEaseNames[kEaseCount] = {
    "easeInQuad",    "easeOutQuad",    "easeInOutQuad",    "easeInCubic",   "easeOutCubic",
    "easeInOutCubic", "easeInQuart",   "easeOutQuart",     "easeInOutQuart", "easeInQuint",
    "easeOutQuint",  "easeInOutQuint", "easeInSine",       "easeOutSine",   "easeInOutSine",
    "easeInExpo",    "easeOutExpo",    "easeInOutExpo",    "easeInCirc",    "easeOutCirc",
    "easeInOutCirc", "linear",         "spring",           "easeInBounce",  "easeOutBounce",
    "easeInOutBounce", "easeInBack",   "easeOutBack",      "easeInOutBack", "easeInElastic",
    "easeOutElastic", "easeInOutElastic", "punch"};

}  // namespace

std::optional<Ease> EaseFromInt(int value) {
  if (value < 0 || value >= kEaseCount) return std::nullopt;
  return static_cast<Ease>(value);
}

const char* EaseName(Ease ease) {
  int i = static_cast<int>(ease);
  return i >= 0 && i < kEaseCount ? kEaseNames[i] : "unknown";
}

std::optional<LoopType> LoopTypeFromInt(int value) {
  if (value < 0 || value > 2) return std::nullopt;
  return static_cast<LoopType>(value);
}

float PunchCurve(float t, int vibrato, float elasticity) {
  t = ClampT(t);
  // Returned outright because sin(kPiF) in float is not exactly 0, and a punch must end precisely
  // on its base value.
  if (t <= 0.0f || t >= 1.0f) return 0.0f;
  // With vibrato 3 there are 7 swings. At t = 0.25, x = 1.75, so this is swing 1, three quarters
  // through; its amplitude is 6/7, negated for an odd swing, and the result with elasticity 1 is
  // about -0.61.
  int n = 2 * std::max(vibrato, 0) + 1;
  float x = t * static_cast<float>(n);
  // Caps k at the last swing, so amp never falls below 1/n.
  int k = std::min(static_cast<int>(x), n - 1);
  float local = x - static_cast<float>(k);
  float amp = 1.0f - static_cast<float>(k) / static_cast<float>(n);
  if (k & 1) amp *= -ClampT(elasticity);
  return amp * std::sin(kPiF * local);
}

// Penner's equations with begin 0, change 1, duration 1.
float EaseCurve(Ease ease, float t) {
  t = ClampT(t);
  switch (ease) {
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    // The in-out eases double t and use one formula per half. Here t = 0.75 becomes 1.5, then 0.5
    // after the shift, giving -0.5 * (0.5 * -1.5 - 1) = 0.875.
    case Ease::InOutQuad:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t;
      t -= 1.0f;
      return -0.5f * (t * (t - 2.0f) - 1.0f);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: t -= 1.0f; return t * t * t + 1.0f;
    case Ease::InOutCubic:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t;
      t -= 2.0f;
      return 0.5f * (t * t * t + 2.0f);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: t -= 1.0f; return -(t * t * t * t - 1.0f);
    case Ease::InOutQuart:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t * t;
      t -= 2.0f;
      return -0.5f * (t * t * t * t - 2.0f);
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: t -= 1.0f; return t * t * t * t * t + 1.0f;
    case Ease::InOutQuint:
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * t * t * t * t * t;
      t -= 2.0f;
      return 0.5f * (t * t * t * t * t + 2.0f);
    case Ease::InSine: return 1.0f - std::cos(t * kPiF * 0.5f);
    case Ease::OutSine: return std::sin(t * kPiF * 0.5f);
    case Ease::InOutSine: return -0.5f * (std::cos(kPiF * t) - 1.0f);
    // The formula alone would give 2^-10, about 0.001, at t = 0, so the exact end is returned
    // separately. The other exponential eases treat their ends the same way.
    case Ease::InExpo: return t <= 0.0f ? 0.0f : std::exp2(10.0f * (t - 1.0f));
    case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t);
    case Ease::InOutExpo:
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * std::exp2(10.0f * (t - 1.0f));
      return 0.5f * (2.0f - std::exp2(-10.0f * (t - 1.0f)));
    case Ease::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Ease::OutCirc: t -= 1.0f; return std::sqrt(std::max(0.0f, 1.0f - t * t));
    case Ease::InOutCirc:
      t *= 2.0f;
      if (t < 1.0f) return -0.5f * (std::sqrt(std::max(0.0f, 1.0f - t * t)) - 1.0f);
      t -= 2.0f;
      return 0.5f * (std::sqrt(std::max(0.0f, 1.0f - t * t)) + 1.0f);
    case Ease::Linear: return t;
    case Ease::Spring: return Spring(t);
    case Ease::InBounce: return InBounce(t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * InBounce(2.0f * t) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
    // Goes below 0 first: the bracket is negative until t is about 0.63, and the lowest value is
    // about -0.1 near t = 0.42.
    case Ease::InBack: return t * t * ((kBackS + 1.0f) * t - kBackS);
    case Ease::OutBack: t -= 1.0f; return t * t * ((kBackS + 1.0f) * t + kBackS) + 1.0f;
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, which would also halve the overshoot. The larger s, about
      // 2.59, brings it back to roughly 0.1.
      float s = kBackS * 1.525f;
      t *= 2.0f;
      if (t < 1.0f) return 0.5f * (t * t * ((s + 1.0f) * t - s));
      t -= 2.0f;
      return 0.5f * (t * t * ((s + 1.0f) * t + s) + 2.0f);
    }
    case Ease::InElastic: {
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      // The quarter-period shift s puts the sine at -1 when the shifted t is 0, so the curve
      // arrives at exactly the end value, apart from rounding.
      float p = kElasticPeriod, s = p / 4.0f;
      t -= 1.0f;
      return -(std::exp2(10.0f * t) * std::sin((t - s) * 2.0f * kPiF / p));
    }
    case Ease::OutElastic: {
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      float p = kElasticPeriod, s = p / 4.0f;
      return std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * kPiF / p) + 1.0f;
    }
    case Ease::InOutElastic: {
      if (t <= 0.0f) return 0.0f;
      if (t >= 1.0f) return 1.0f;
      float p = kElasticPeriod * 1.5f, s = p / 4.0f;
      // Maps t to -1..1 so that the two halves meet at 0. There wave is -1 and both formulas give
      // 0.5.
      t = t * 2.0f - 1.0f;
      float wave = std::sin((t - s) * 2.0f * kPiF / p);
      if (t < 0.0f) return -0.5f * std::exp2(10.0f * t) * wave;
      return 0.5f * std::exp2(-10.0f * t) * wave + 1.0f;
    }
    case Ease::Punch: return PunchCurve(t, kDefaultPunchVibrato, kDefaultPunchElasticity);
  }
  // Reached only for a number outside the enum, which then behaves as linear.
  return t;
}

// The ends bypass the arithmetic because start + (end - start) can differ from end by rounding.
// Between them, eases such as the back and elastic ones can go outside the start..end range.
float EaseValue(Ease ease, float start, float end, float t) {
  t = ClampT(t);
  if (ease == Ease::Punch) {
    if (t <= 0.0f || t >= 1.0f) return start;
  } else {
    if (t <= 0.0f) return start;
    if (t >= 1.0f) return end;
  }
  return start + (end - start) * EaseCurve(ease, t);
}

// ---- builders ----

TweenDesc TweenDesc::Floats(uint64_t key, int channels, const float* from, const float* to, float duration,
                            Setter setter) {
  TweenDesc d;
  d.key = key;
  d.channels = channels;
  d.duration = duration;
  d.setter = std::move(setter);
  if (channels >= 1 && channels <= kMaxTweenChannels && from && to) {
    std::copy(from, from + channels, d.from.begin());
    std::copy(to, to + channels, d.to.begin());
  } else {
    d.channels = 0;  // Add rejects it
  }
  return d;
}

TweenDesc TweenDesc::Floats(uint64_t key, std::initializer_list<float> from, std::initializer_list<float> to,
                            float duration, Setter setter) {
  // The pointer overload takes a single count for both arrays, so unequal lists must be stopped
  // here or it would read past the shorter one.
  if (from.size() != to.size() || from.size() > kMaxTweenChannels) {
    TweenDesc bad;
    bad.key = key;
    bad.channels = 0;
    return bad;
  }
  return Floats(key, static_cast<int>(from.size()), from.begin(), to.begin(), duration, std::move(setter));
}

TweenDesc TweenDesc::Value(uint64_t key, float from, float to, float duration, std::function<void(float)> onUpdate) {
  TweenDesc d;
  d.key = key;
  d.channels = 1;
  d.from[0] = from;
  d.to[0] = to;
  d.duration = duration;
  d.onUpdate = std::move(onUpdate);
  return d;
}

TweenDesc TweenDesc::Punch(uint64_t key, int channels, const float* base, const float* amplitude, float duration,
                           int vibrato, float elasticity, Setter setter) {
  TweenDesc d = Floats(key, channels, base, amplitude, duration, std::move(setter));
  // Begin adds from[] to to[], so the amplitude becomes a distance from the base. Base 10 with
  // amplitude 2 gives to = 12, and the first swing peaks at 12. With a getter the same amplitude
  // applies around the value read at the start.
  d.relative = true;
  d.ease = Ease::Punch;
  d.vibrato = vibrato;
  d.elasticity = elasticity;
  return d;
}

// ---- service ----

struct TweenService::Tween {
  TweenId id;
  TweenDesc d;
  // Seconds still to wait. Once it drops to 0 or below, the overshoot is passed on as time in the
  // first leg.
  float delayLeft = 0;
  float legTime = 0;
  int64_t leg = 0;        // for endless tweens only the parity is kept
  int64_t totalLegs = 1;  // ignored when forever
  bool forever = false;
  // Set by Begin, so the getter is read and the relative offset applied once only, not on each
  // leg.
  bool started = false;
  bool paused = false;
  bool dead = false;
};

// While one is alive, callbacks may run: nothing is erased, so indices and Tween pointers hold.
class TweenService::IterationScope {
 public:
  explicit IterationScope(TweenService& s) : s_(s) { ++s_.iterating_; }
  ~IterationScope() {
    // Scopes nest, for example when a callback inside Update calls Stop. Only the outermost one
    // may erase, since the outer loops still use indices and references.
    if (--s_.iterating_ == 0) s_.Compact();
  }
  IterationScope(const IterationScope&) = delete;
  IterationScope& operator=(const IterationScope&) = delete;

 private:
  TweenService& s_;
};

TweenService::TweenService() = default;
// Defined here because destroying the unique_ptr elements needs the complete Tween type, which the
// header only declares.
TweenService::~TweenService() = default;

TweenId TweenService::Add(TweenDesc desc) {
  if (desc.channels < 1 || desc.channels > kMaxTweenChannels) {
    LogError("tween rejected: channel count must be 1.." + std::to_string(kMaxTweenChannels));
    return {};
  }
  if (!EaseFromInt(static_cast<int>(desc.ease))) {
    LogError("tween: unknown ease " + std::to_string(static_cast<int>(desc.ease)) + ", using the default");
    desc.ease = kDefaultEase;
  }
  if (!LoopTypeFromInt(static_cast<int>(desc.loopType))) desc.loopType = LoopType::None;
  desc.duration = SanitiseTime(desc.duration);
  desc.delay = SanitiseTime(desc.delay);

  auto t = std::make_unique<Tween>();
  // Ids start at 1 and are not reused, so 0 stays free to mean an empty id.
  t->id = TweenId{nextId_++};
  t->delayLeft = desc.delay;
  if (desc.loopType == LoopType::None) {
    t->totalLegs = 1;
  } else if (desc.loops < 0) {
    t->forever = true;
  } else {
    t->totalLegs = std::max(desc.loops, 1);
  }
  t->d = std::move(desc);
  // Copied before the push_back, which leaves t null.
  TweenId id = t->id;
  active_.push_back(std::move(t));  // Update and ForEachLive only visit what existed on entry
  return id;
}

// Runs one callback and turns an exception into a log line and a dead mark. False means it threw;
// a callback that merely stopped its own tween still gives true, so callers that care must test
// t.dead as well.
template <class F>
bool TweenService::Guarded(Tween& t, F&& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    LogError(std::string("tween callback threw: ") + e.what());
  } catch (...) {
    LogError("tween callback threw");
  }
  t.dead = true;
  dirty_ = true;
  return false;
}

void TweenService::Begin(Tween& t) {
  // Set before the getter runs, so a getter that completes its own tween does not make Complete
  // call Begin again.
  t.started = true;
  if (t.d.getter) {
    float cur[kMaxTweenChannels];
    // Prefilled so that channels the getter leaves alone keep their given start. The copy back is
    // skipped if the getter throws.
    std::copy(t.d.from.begin(), t.d.from.end(), cur);
    if (!Guarded(t, [&] { t.d.getter(cur); })) return;
    std::copy(cur, cur + kMaxTweenChannels, t.d.from.begin());
  }
  // Must follow the getter, as the offset counts from the value just read: a start of 5 with to =
  // 3 ends at 8.
  if (t.d.relative) {
    for (int c = 0; c < t.d.channels; ++c) t.d.to[c] += t.d.from[c];
  }
}

// Turns progress p (0..1) within a leg into values and passes them to setter, then onUpdate. An
// odd ping-pong leg and reverse each flip time, so together they cancel. With honourStop, a false
// result tells the caller that the tween was stopped or threw and must not be finished.
bool TweenService::Emit(Tween& t, int64_t leg, float p, bool honourStop) {
  float u = p;
  if (t.d.loopType == LoopType::PingPong && (leg & 1)) u = 1.0f - u;
  if (t.d.reverse) u = 1.0f - u;
  float vals[kMaxTweenChannels] = {};
  const TweenDesc& d = t.d;
  if (d.ease == Ease::Punch) {
    // Called directly because EaseValue would use the default punch shape instead of this tween's
    // vibrato and elasticity.
    float k = PunchCurve(u, d.vibrato, d.elasticity);
    for (int c = 0; c < d.channels; ++c) vals[c] = d.from[c] + (d.to[c] - d.from[c]) * k;
  } else {
    for (int c = 0; c < d.channels; ++c) vals[c] = EaseValue(d.ease, d.from[c], d.to[c], u);
  }
  if (d.setter && !Guarded(t, [&] { t.d.setter(vals); })) return false;
  // The setter may have stopped this very tween, in which case onUpdate must not follow. Complete
  // passes honourStop as false because it has already marked the tween dead itself.
  if (honourStop && t.dead) return false;
  if (d.onUpdate && !Guarded(t, [&] { t.d.onUpdate(vals[0]); })) return false;
  return !(honourStop && t.dead);
}

// Step calls this only after Emit returned true, so a tween stopped during its last step does not
// fire onComplete. It is already dead when the callback runs, so IsActive reports false there.
void TweenService::Finish(Tween& t) {
  t.dead = true;
  dirty_ = true;
  if (t.d.onComplete) Guarded(t, [&] { t.d.onComplete(); });
}

void TweenService::Complete(Tween& t) {
  // Dead first: nothing reached from the callbacks below can complete it a second time.
  t.dead = true;
  dirty_ = true;
  if (!t.started) Begin(t);
  // A two-leg ping-pong ends on leg 1, where Emit flips p = 1 to 0, so completing it lands back on
  // the from values.
  int64_t leg = t.forever ? t.leg : t.totalLegs - 1;
  Emit(t, leg, 1.0f, false);
  if (t.d.onComplete) Guarded(t, [&] { t.d.onComplete(); });
}

void TweenService::Step(Tween& t, float dt) {
  if (!t.started) {
    t.delayLeft -= dt;
    if (t.delayLeft > 0.0f) return;
    // With 0.1 s of delay left and dt = 0.25, delayLeft becomes -0.15 and the first leg starts
    // with 0.15 s already played.
    dt = -t.delayLeft;
    t.delayLeft = 0.0f;
    Begin(t);
    if (t.dead) return;
  }
  const float dur = t.d.duration;
  // Handled apart because the code below divides by dur.
  if (dur <= 0.0f) {
    // Instant legs: a finite tween is done at once, an endless one plays a leg per frame.
    if (!t.forever) {
      if (Emit(t, t.totalLegs - 1, 1.0f, true)) Finish(t);
    } else {
      int64_t leg = t.leg;
      t.leg = (t.leg + 1) & 1;
      Emit(t, leg, 1.0f, true);
    }
    return;
  }
  t.legTime += dt;
  if (t.legTime >= dur) {
    // Whole legs covered by this step, possibly several. With dur = 0.5, three legs and legTime =
    // 1.2 on leg 0, k is 2: the tween moves to leg 2 with 0.2 s left, so p is 0.4.
    double k = std::floor(static_cast<double>(t.legTime) / dur);
    if (!t.forever) {
      double remaining = static_cast<double>(t.totalLegs - 1 - t.leg);
      // Compared as doubles before any cast, since a tiny duration can make k too large for
      // int64_t. Reaching the last leg (k == remaining) is not yet the end; k must go past it.
      if (k > remaining) {
        t.leg = t.totalLegs - 1;
        t.legTime = dur;
        if (Emit(t, t.leg, 1.0f, true)) Finish(t);
        return;
      }
      t.leg += static_cast<int64_t>(k);
    } else {
      // Only odd or even matters to Emit, and taking fmod first keeps the cast in range however
      // large k is.
      t.leg = (t.leg + static_cast<int64_t>(std::fmod(k, 2.0))) & 1;
    }
    t.legTime = static_cast<float>(static_cast<double>(t.legTime) - k * dur);
    // Rounding in the subtraction can leave the rest just outside [0, dur); such a rest counts as
    // the start of the leg.
    if (t.legTime < 0.0f || t.legTime >= dur) t.legTime = 0.0f;
  }
  Emit(t, t.leg, t.legTime / dur, true);
}

void TweenService::Update(float scaledDt, float unscaledDt) {
  if (iterating_ > 0) {
    LogError("tween Update called from inside a tween callback; ignored");
    return;
  }
  auto usable = [](float dt) { return std::isfinite(dt) && dt > 0.0f; };
  const bool scaledOk = usable(scaledDt), unscaledOk = usable(unscaledDt);
  if (!scaledOk && !unscaledOk) return;
  IterationScope scope(*this);
  const size_t n = active_.size();  // tweens added by callbacks wait for the next frame
  for (size_t i = 0; i < n; ++i) {
    // The reference survives a callback that calls Add: active_ may reallocate its pointers, but
    // the Tween itself stays where it is on the heap.
    Tween& t = *active_[i];
    if (t.dead || t.paused) continue;
    // Each tween is judged by its own clock, so with scaledDt at 0 those that ignore the time
    // scale still move.
    if (t.d.ignoreTimeScale ? !unscaledOk : !scaledOk) continue;
    Step(t, t.d.ignoreTimeScale ? unscaledDt : scaledDt);
  }
}

// Hands out mutable tweens from a const method, as constness does not pass through unique_ptr. It
// takes no IterationScope itself, so callers whose visitor may run callbacks must hold one.
template <class F>
void TweenService::ForEachLive(F&& f) const {
  // Only what existed on entry: callbacks may append.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    Tween* t = active_[i].get();
    if (!t->dead) f(*t);  // checked per visit: an earlier callback may have stopped it
  }
}

// A dead tween still waiting for Compact counts as gone, which makes a second Stop on the same id
// return false.
TweenService::Tween* TweenService::Find(TweenId id) const {
  if (!id) return nullptr;
  for (const auto& t : active_)
    if (t->id == id) return t->dead ? nullptr : t.get();
  return nullptr;
}

void TweenService::Compact() {
  if (!dirty_) return;
  std::erase_if(active_, [](const std::unique_ptr<Tween>& t) { return t->dead; });
  dirty_ = false;
}

bool TweenService::Stop(TweenId id, bool complete) {
  Tween* t = Find(id);
  if (!t) return false;
  // Keeps the Tween, and with it any callback now running, in memory until the work is done. Its
  // end also triggers the erase when no outer scope is open.
  IterationScope scope(*this);
  if (complete) {
    Complete(*t);
  } else {
    t->dead = true;
    dirty_ = true;
  }
  return true;
}

bool TweenService::Pause(TweenId id) {
  Tween* t = Find(id);
  if (!t) return false;
  t->paused = true;
  return true;
}

bool TweenService::Resume(TweenId id) {
  Tween* t = Find(id);
  if (!t) return false;
  t->paused = false;
  return true;
}

bool TweenService::IsActive(TweenId id) const { return Find(id) != nullptr; }

namespace {
// kAnyKind needs its own test because kind defaults to 0, which shares no bit with any mask.
bool KindMatches(uint32_t kind, uint32_t mask) { return mask == kAnyKind || (kind & mask) != 0; }
}  // namespace

int TweenService::StopAll(uint64_t key, bool complete, uint32_t kindMask) {
  if (key == 0) return 0;
  IterationScope scope(*this);
  int hits = 0;
  ForEachLive([&](Tween& t) {
    if (t.d.key != key || !KindMatches(t.d.kind, kindMask)) return;
    ++hits;
    if (complete) {
      Complete(t);
    } else {
      t.dead = true;
      dirty_ = true;
    }
  });
  return hits;
}

// Only sets a flag and runs no callbacks, so no scope is needed. Tweens that were already paused
// are counted too.
int TweenService::Pause(uint64_t key, uint32_t kindMask) {
  if (key == 0) return 0;
  int hits = 0;
  ForEachLive([&](Tween& t) {
    if (t.d.key == key && KindMatches(t.d.kind, kindMask)) { t.paused = true; ++hits; }
  });
  return hits;
}

int TweenService::Resume(uint64_t key, uint32_t kindMask) {
  if (key == 0) return 0;
  int hits = 0;
  ForEachLive([&](Tween& t) {
    if (t.d.key == key && KindMatches(t.d.kind, kindMask)) { t.paused = false; ++hits; }
  });
  return hits;
}

// Tweens still waiting out their delay count as well.
bool TweenService::IsTweening(uint64_t key, uint32_t kindMask) const {
  if (key == 0) return false;
  bool found = false;
  ForEachLive([&](const Tween& t) {
    if (t.d.key == key && KindMatches(t.d.kind, kindMask)) found = true;
  });
  return found;
}

int TweenService::Count() const {
  int n = 0;
  ForEachLive([&](const Tween&) { ++n; });
  return n;
}

// Fires no callbacks. Called from inside one, it only marks the tweens; they are erased when the
// outer scope closes.
void TweenService::KillAll() {
  IterationScope scope(*this);
  ForEachLive([&](Tween& t) { t.dead = true; });
  dirty_ = true;
}

// Unlike the key-based calls, this also visits tweens with key 0, so pred must give an answer for
// that value.
int TweenService::KillWhere(const std::function<bool(uint64_t key)>& pred) {
  IterationScope scope(*this);
  int hits = 0;
  ForEachLive([&](Tween& t) {
    if (pred(t.d.key)) { t.dead = true; dirty_ = true; ++hits; }
  });
  return hits;
}

TweenService& Tweens() {
  // Built on the first call, so even code running during static initialisation gets a constructed
  // service.
  static TweenService service;
  return service;
}

}  // namespace pf
