#pragma once
// platform/time: tweens and the device's wall clock (time zone, saved stamps, random, Base64).
//
// Tween service: plain-data float interpolations owned by one service, keyed by the scene
// object they animate. The engine maps objects to keys and binds setters/getters; this layer
// knows nothing about scenes.
//
// Frame rules (what may change while tweens run, and when it takes effect):
//  * Update(scaledDt, unscaledDt) is called once per frame by the engine. A tween advances by
//    scaledDt, or by unscaledDt when ignoreTimeScale is set. A dt of 0 (or negative, or not
//    finite) moves nothing: no delay countdown, no setter call, no completion.
//  * Every tween gets its first step on the first Update after Add. Tweens added while the
//    service is iterating (inside any callback, from Update or from StopAll/Stop with
//    complete) are first stepped on the next Update.
//  * Callbacks may Add, Stop, StopAll, Pause, Resume and KillAll freely, including stopping
//    their own tween or target. A stopped tween gets no further setter/onUpdate/onComplete
//    calls, even later in the same Update. Storage is only compacted once iteration is over.
//  * An exception thrown by a callback is logged and kills only that tween.
//  * Update must not be called from inside a tween callback; such a nested call is refused.
//
// Timing of one tween: wait `delay`, then start (call `getter` if set, so a delayed tween starts
// from the value at that moment; apply `relative`), then play legs of `duration` seconds. Time
// left over when the delay ends or a leg ends carries into the next leg, so the motion does not
// drift with the frame rate.
//
// Loops: `loops` is the total number of legs played. 1 (or 0) plays once; a negative value plays
// for ever. LoopType::Loop restarts every leg at `from`; LoopType::PingPong plays even legs
// from->to and odd legs back, as the same curve run backwards in time (so a pulse is smooth at
// both ends). LoopType::None always plays one leg, whatever `loops` says. So a pulse "there and
// back, once" is {PingPong, 2}; an endless pulse is {PingPong, -1}.
//
// Completing (Stop/StopAll with complete = true): the tween jumps to where it would have ended:
// for a finite loop count that is the end of its final leg; for an endless tween, the end of the
// leg it is in. A tween still in its delay starts first (its getter is called) and then jumps.
// onComplete then fires once. Stopping without completing leaves the target where it is and
// fires nothing. An endless tween never completes on its own.
//
// Key 0 means "no target": such tweens are reached only through their TweenId, KillWhere or
// KillAll; the key-based calls ignore key 0.
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace pf {

// Designer-facing ease numbers: stored as ints in assets, so the values are fixed.
enum class Ease : int {
  InQuad = 0, OutQuad = 1, InOutQuad = 2,
  InCubic = 3, OutCubic = 4, InOutCubic = 5,
  InQuart = 6, OutQuart = 7, InOutQuart = 8,
  InQuint = 9, OutQuint = 10, InOutQuint = 11,
  InSine = 12, OutSine = 13, InOutSine = 14,
  InExpo = 15, OutExpo = 16, InOutExpo = 17,
  InCirc = 18, OutCirc = 19, InOutCirc = 20,
  Linear = 21, Spring = 22,
  InBounce = 23, OutBounce = 24, InOutBounce = 25,
  InBack = 26, OutBack = 27, InOutBack = 28,
  InElastic = 29, OutElastic = 30, InOutElastic = 31,
  Punch = 32,
};
constexpr int kEaseCount = 33;

// Ease used when a caller names none (the endless UI pulses, the fish bob, the key flight).
constexpr Ease kDefaultEase = Ease::OutQuad;

// Punch shape used by Ease::Punch when no per-tween parameters are given.
constexpr int kDefaultPunchVibrato = 3;
constexpr float kDefaultPunchElasticity = 1.0f;

// Asset values are untrusted: an out-of-range number gives nullopt.
std::optional<Ease> EaseFromInt(int value);
// Lower camel names as designers know them ("easeOutQuad", "linear", "spring", "punch").
const char* EaseName(Ease ease);

// Normalised curve: 0 at t = 0 and 1 at t = 1 for every ease except Punch (0 at both ends).
// t is clamped to [0, 1].
float EaseCurve(Ease ease, float t);
// start + (end - start) * EaseCurve(ease, t), returning exactly start/end at the ends.
float EaseValue(Ease ease, float start, float end, float t);

// Punch: 2*vibrato + 1 half-swings of equal length, alternating direction, the k-th (from 0)
// peaking at (1 - k/(2*vibrato+1)); the backward swings are scaled by elasticity clamped to
// [0, 1]. So the first push reaches the full amplitude, each swing is smaller, and the value is
// 0 at t = 0, at every swing boundary and at t = 1. vibrato < 0 counts as 0 (one push out and
// back). t is clamped to [0, 1].
float PunchCurve(float t, int vibrato, float elasticity);

enum class LoopType : int { None = 0, Loop = 1, PingPong = 2 };
std::optional<LoopType> LoopTypeFromInt(int value);

// Distinct from target keys on purpose: the two must never be mixed up.
struct TweenId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const TweenId&) const = default;
};

// Kinds let the engine act on some tweens of an object only ("the tweens that animate its
// transform"). The engine picks the bits; a mask selects tweens whose kind shares a bit.
constexpr uint32_t kAnyKind = 0xFFFFFFFFu;

constexpr int kMaxTweenChannels = 4;

struct TweenDesc {
  using Getter = std::function<void(float* out)>;
  using Setter = std::function<void(const float* values)>;

  uint64_t key = 0;               // target; 0 = none
  uint32_t kind = 0;              // engine-defined bits; kAnyKind masks always match
  int channels = 1;               // 1..kMaxTweenChannels
  std::array<float, kMaxTweenChannels> from{};
  std::array<float, kMaxTweenChannels> to{};
  bool relative = false;          // to[] is an offset added to the start value
  float duration = 1.0f;          // seconds per leg; <= 0 finishes a leg in one step
  float delay = 0.0f;             // seconds before the start
  Ease ease = kDefaultEase;
  int vibrato = kDefaultPunchVibrato;         // Ease::Punch only
  float elasticity = kDefaultPunchElasticity; // Ease::Punch only
  LoopType loopType = LoopType::None;
  int loops = 1;                  // total legs; negative = for ever
  bool reverse = false;           // play each leg's curve backwards in time
  bool ignoreTimeScale = false;
  Getter getter;                  // optional: start from the current value
  Setter setter;                  // called with `channels` values every step
  std::function<void(float value)> onUpdate;  // called with values[0] every step, after setter
  std::function<void()> onComplete;

  // Builders. Floats with mismatched list sizes, or more than 4 values, are rejected by Add.
  static TweenDesc Floats(uint64_t key, std::initializer_list<float> from, std::initializer_list<float> to,
                          float duration, Setter setter);
  static TweenDesc Floats(uint64_t key, int channels, const float* from, const float* to, float duration,
                          Setter setter);
  static TweenDesc Value(uint64_t key, float from, float to, float duration,
                         std::function<void(float)> onUpdate);
  // Oscillates around `base` (or the value at start, with FromCurrent) by `amplitude` per
  // channel and comes back to it; see PunchCurve.
  static TweenDesc Punch(uint64_t key, int channels, const float* base, const float* amplitude, float duration,
                         int vibrato, float elasticity, Setter setter);

  TweenDesc& SetDelay(float seconds) { delay = seconds; return *this; }
  TweenDesc& SetEase(Ease e) { ease = e; return *this; }
  TweenDesc& SetLoops(int count, LoopType type) { loops = count; loopType = type; return *this; }
  TweenDesc& SetKind(uint32_t bits) { kind = bits; return *this; }
  TweenDesc& SetRelative(bool on = true) { relative = on; return *this; }
  TweenDesc& SetReverse(bool on = true) { reverse = on; return *this; }
  TweenDesc& SetIgnoreTimeScale(bool on = true) { ignoreTimeScale = on; return *this; }
  TweenDesc& FromCurrent(Getter g) { getter = std::move(g); return *this; }
  TweenDesc& OnUpdate(std::function<void(float)> f) { onUpdate = std::move(f); return *this; }
  TweenDesc& OnComplete(std::function<void()> f) { onComplete = std::move(f); return *this; }
};

class TweenService {
 public:
  TweenService();
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  // Returns an empty id (and logs) for a channel count outside 1..4. A desc with only
  // onComplete is a plain timer. NaN or negative duration/delay count as 0; an ease
  // number outside the table falls back to kDefaultEase.
  TweenId Add(TweenDesc desc);

  void Update(float scaledDt, float unscaledDt);

  // By id. Unknown or finished ids are ignored; the calls report whether a live tween was hit.
  bool Stop(TweenId id, bool complete = false);
  bool Pause(TweenId id);
  bool Resume(TweenId id);
  bool IsActive(TweenId id) const;  // alive (paused counts)

  // By target. Return how many tweens were hit. Tweens that callbacks add during the call
  // (an onComplete starting the next move) are not affected by it.
  int StopAll(uint64_t key, bool complete, uint32_t kindMask = kAnyKind);
  int Pause(uint64_t key, uint32_t kindMask = kAnyKind);
  int Resume(uint64_t key, uint32_t kindMask = kAnyKind);
  bool IsTweening(uint64_t key, uint32_t kindMask = kAnyKind) const;  // paused tweens count

  int Count() const;  // live tweens, including ones added this frame
  // Scene unload: drop tweens without completing them. KillWhere keeps tweens whose key the
  // predicate rejects (objects that survive the load).
  void KillAll();
  int KillWhere(const std::function<bool(uint64_t key)>& pred);

 private:
  struct Tween;
  class IterationScope;

  void Step(Tween& t, float dt);
  void Begin(Tween& t);
  bool Emit(Tween& t, int64_t leg, float p, bool honourStop);
  void Finish(Tween& t);
  void Complete(Tween& t);
  template <class F> bool Guarded(Tween& t, F&& call);
  template <class F> void ForEachLive(F&& f) const;
  Tween* Find(TweenId id) const;
  void Compact();

  std::vector<std::unique_ptr<Tween>> active_;  // in creation order; heap nodes so pointers survive growth
  int iterating_ = 0;  // > 0 while callbacks may run: dead tweens are only marked, never erased
  bool dirty_ = false;
  uint64_t nextId_ = 1;
};

// The game's one tween service.
TweenService& Tweens();

}  // namespace pf
