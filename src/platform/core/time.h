#pragma once
// Simulation time, delayed calls and timed sequences.
//
// The frame record is handed to the code by the engine; only the host reads a
// wall clock. Game time is scaled by the global time scale: at scale 0 game-time
// waits, delayed calls, tweens and physics stop while real-time waits go on.
//
// Timed sequences are C++20 coroutines returning `Sequence`. A sequence started
// with Component::StartSequence belongs to that component: it ends when the
// component's object is deactivated or destroyed or its scene unloads, and ending
// it destroys the coroutine frame, so nothing ever resumes into a dead object.
// Inside a sequence keep Ref<T>, never raw pointers, across a co_await.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/object.h"

namespace pf {

class Component;

struct FrameTime {
  uint64_t frame = 0;          // frames run so far
  double time = 0;             // game time (scaled), seconds
  float deltaTime = 0;         // this frame's scaled step
  double unscaledTime = 0;     // real (simulated wall) time since start
  float unscaledDeltaTime = 0;
  double fixedTime = 0;        // game time at the current fixed step
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  bool inFixedStep = false;
  int maxFixedStepsPerFrame = 8;  // catch-up clamp
};

// The one frame record of the running game.
FrameTime& Time();

// ---- Sequences -------------------------------------------------------------

class SequenceRunner;
struct SequenceTask;

class Sequence {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    SequenceTask* task = nullptr;
    std::coroutine_handle<> parent;  // the sequence awaiting this one
    Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { Handle h = handle_; handle_ = {}; return h; }

  // Awaiting a sequence runs it inside the caller's task until it finishes.
  bool await_ready() const noexcept { return done(); }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// What the innermost running sequence of a task waits for.
struct WaitState {
  enum class Kind { None, GameTime, RealTime, NextFrame, Predicate } kind = Kind::None;
  double until = 0;
  uint64_t frame = 0;
  std::function<bool()> predicate;
};

struct SequenceTask {
  uint64_t id = 0;
  Ref<Component> owner;
  bool hasOwner = false;
  std::string name;
  Sequence root;
  std::coroutine_handle<> leaf;  // the coroutine to resume next
  WaitState wait;
  bool finished = false;
  bool cancelled = false;
  bool running = false;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitSecondsRealtime {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitNextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};
struct WaitUntilTrue {
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept;
  void await_resume() const noexcept {}
};

inline WaitSeconds Wait(double seconds) { return {seconds}; }
inline WaitSecondsRealtime WaitRealtime(double seconds) { return {seconds}; }
inline WaitNextFrame NextFrame() { return {}; }
// g++ 12: a lambda that captures a shared_ptr by value, written straight into
// `co_await WaitUntil(...)`, is destroyed too early (the temporary dies before the await ends;
// ASan reports a use after free). Capture plain pointers to objects a local keeps alive.
inline WaitUntilTrue WaitUntil(std::function<bool()> pred) { return {std::move(pred)}; }

// Runs every task; owned by the engine.
class SequenceRunner {
 public:
  // Starts `seq` now: it runs until its first wait before this returns.
  uint64_t Start(Component* owner, Sequence seq, std::string name = {});
  void Stop(uint64_t id);
  void StopOwnedBy(const Component* owner);
  void StopAll();
  // Resumes every task whose wait is over. Tasks started meanwhile wait for the next pass.
  void Tick();
  size_t Count() const;

 private:
  void Resume(SequenceTask& t);
  bool Ready(const SequenceTask& t) const;
  void Reap();
  std::vector<std::unique_ptr<SequenceTask>> tasks_;
  uint64_t nextId_ = 1;
  int depth_ = 0;
};

// ---- Delayed and repeating calls ----------------------------------------------

class DelayedCalls {
 public:
  // `name` identifies the call for CancelInvoke/IsInvoking on the same owner.
  void Invoke(Component* owner, std::string name, double delay, std::function<void()> fn,
              double repeat = -1, bool realtime = false);
  void Cancel(const Component* owner, const std::string& name);
  void CancelAll(const Component* owner);
  bool IsInvoking(const Component* owner, const std::string& name) const;
  void Clear();
  void Tick();
  size_t Count() const { return calls_.size(); }

 private:
  struct Call {
    Ref<Component> owner;
    const Component* ownerPtr = nullptr;
    bool hasOwner = false;
    std::string name;
    double due = 0;
    double repeat = -1;
    bool realtime = false;
    bool cancelled = false;
    std::function<void()> fn;
    uint64_t order = 0;
  };
  std::vector<Call> calls_;
  uint64_t order_ = 0;
};

SequenceRunner& Sequences();
DelayedCalls& Delayed();

// ---- Wall clock (hosts only) ----------------------------------------------------

// Seconds on a steady clock; the window host turns it into frame times.
double WallClockSeconds();

// Holds a loop to at most `hz` frames a second. Where presenting a frame waits for the
// display (vsync) the wait is already spent and nothing more is slept; where it does not
// (a virtual display, vsync off) this sleeps out the rest of the frame's slot instead of
// burning a core on frames nobody sees.
class FramePacer {
 public:
  explicit FramePacer(double hz);
  void EndFrame();
  // Seconds left of a slot of `period` that began at `slotStart`, at `now`.
  static double Remaining(double slotStart, double now, double period);

 private:
  double period_;
  double slotStart_;
};

}  // namespace pf
