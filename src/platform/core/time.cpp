/*
 * Keeps the shared frame record and the work that waits on it: coroutine sequences, delayed calls
 * and the loop's pacing. A sequence that awaits one of the Wait types stores a WaitState in its
 * task and becomes the task's leaf; SequenceRunner::Tick compares that state with Time() and
 * resumes the leaf. Stopping marks a task cancelled, and Reap frees marked tasks once no Resume is
 * on the stack. DelayedCalls likewise marks cancelled calls and erases them at the end of its
 * Tick. Both therefore need the frame record advanced before they are ticked.
 */
#include "platform/core/time.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace pf {

FrameTime& Time() {
  static FrameTime t;
  return t;
}

SequenceRunner& Sequences() {
  // Allocated once and never deleted, so destructors of other statics can still reach the runner
  // at exit.
  static SequenceRunner* r = new SequenceRunner;
  return *r;
}

DelayedCalls& Delayed() {
  static DelayedCalls* d = new DelayedCalls;
  return *d;
}

// ---- Sequence ----------------------------------------------------------------

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

// Links the child into the parent's task and makes it the leaf, so later waits resume the child
// directly. Returning the child's handle starts it at once, without nesting another resume() on
// the stack.
std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<promise_type> parent) noexcept {
  auto& child = handle_.promise();
  child.parent = parent;
  child.task = parent.promise().task;
  if (child.task) child.task->leaf = handle_;
  return handle_;
}

// Passes control back to the awaiting sequence, or marks the task finished when the root ends. The
// cancelled test comes first: a child that threw must not let its parent carry on as if it had
// succeeded. The frame stays suspended here until its owning Sequence destroys it.
std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.task && p.task->cancelled) return std::noop_coroutine();
  if (p.parent) {
    if (p.task) p.task->leaf = p.parent;
    return p.parent;
  }
  if (p.task) p.task->finished = true;
  return std::noop_coroutine();
}

void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    LogError(std::string("sequence stopped by an error: ") + e.what());
  } catch (...) {
    LogError("sequence stopped by an unknown error");
  }
  // FinalAwaiter runs next and sees this mark, so an error in a nested sequence ends the whole
  // task.
  if (task) task->cancelled = true;
}

static void SetWait(std::coroutine_handle<Sequence::promise_type> h, WaitState w) {
  SequenceTask* t = h.promise().task;
  if (!t) return;
  t->wait = std::move(w);
  // The waiting coroutine may be nested deep in the task; Resume must enter it, not the root.
  t->leaf = h;
}

void WaitSeconds::await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
  WaitState w;
  w.kind = WaitState::Kind::GameTime;
  w.until = Time().time + seconds;
  SetWait(h, std::move(w));
}
void WaitSecondsRealtime::await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
  WaitState w;
  w.kind = WaitState::Kind::RealTime;
  w.until = Time().unscaledTime + seconds;
  SetWait(h, std::move(w));
}
void WaitNextFrame::await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
  WaitState w;
  w.kind = WaitState::Kind::NextFrame;
  // Ready wants a strictly greater frame: a wait made in frame 7 ends in frame 8 at the earliest,
  // even if Tick runs again in 7.
  w.frame = Time().frame;
  SetWait(h, std::move(w));
}
void WaitUntilTrue::await_suspend(std::coroutine_handle<Sequence::promise_type> h) noexcept {
  WaitState w;
  w.kind = WaitState::Kind::Predicate;
  w.predicate = std::move(predicate);
  SetWait(h, std::move(w));
}

// ---- SequenceRunner ----------------------------------------------------------

uint64_t SequenceRunner::Start(Component* owner, Sequence seq, std::string name) {
  // 0 means nothing was started; real ids begin at 1.
  if (!seq.valid() || seq.done()) return 0;
  auto task = std::make_unique<SequenceTask>();
  task->id = nextId_++;
  task->owner = owner;
  task->hasOwner = owner != nullptr;
  task->name = std::move(name);
  task->root = std::move(seq);
  SequenceTask* t = task.get();
  Sequence::Handle h = t->root.release();
  t->root = Sequence(h);
  h.promise().task = t;
  t->leaf = h;
  // Stored before the first resume, so code in the sequence can already stop it by owner.
  tasks_.push_back(std::move(task));
  Resume(*t);
  // Read before Reap, which frees the task if it has already finished.
  uint64_t id = t->id;
  if (depth_ == 0) Reap();
  return id;
}

// Runs the leaf until it suspends with nothing left to transfer to. While depth_ is above zero
// Reap does nothing, so a sequence may stop itself or its owner's tasks without its frame being
// destroyed under it. The old wait is cleared first because the resumed code records the next one.
void SequenceRunner::Resume(SequenceTask& t) {
  t.wait = WaitState{};
  t.running = true;
  ++depth_;
  std::coroutine_handle<> h = t.leaf;
  h.resume();
  --depth_;
  t.running = false;
}

bool SequenceRunner::Ready(const SequenceTask& t) const {
  switch (t.wait.kind) {
    case WaitState::Kind::None: return true;
    // The tolerance absorbs rounding in summed steps: ten steps of 0.1 give 0.9999999999999999,
    // which must still end a wait until 1.0.
    case WaitState::Kind::GameTime: return Time().time + 1e-9 >= t.wait.until;
    case WaitState::Kind::RealTime: return Time().unscaledTime + 1e-9 >= t.wait.until;
    case WaitState::Kind::NextFrame: return Time().frame > t.wait.frame;
    case WaitState::Kind::Predicate: return t.wait.predicate && t.wait.predicate();
  }
  return false;
}

void SequenceRunner::Tick() {
  // Fixed before the loop: sequences started by a resumed one are appended past n and already ran
  // to their first wait.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n; ++i) {
    SequenceTask* t = tasks_[i].get();
    if (t->finished || t->cancelled) continue;
    if (t->hasOwner) {
      Component* c = t->owner.get();
      if (!c || !c->gameObject() || !c->gameObject()->activeInHierarchy() || c->gameObject()->IsDying()) {
        t->cancelled = true;
        continue;
      }
    }
    if (Ready(*t)) Resume(*t);
  }
  Reap();
}

void SequenceRunner::Reap() {
  // A frame still on the call stack must not be destroyed; the marks stay until a later Reap.
  if (depth_ != 0) return;
  // Destroying a frame may run destructors that stop other tasks: collect first.
  std::vector<std::unique_ptr<SequenceTask>> dead;
  // Stable, so surviving tasks keep being resumed in the order they were started.
  auto it = std::stable_partition(tasks_.begin(), tasks_.end(),
                                  [](const auto& t) { return !(t->finished || t->cancelled); });
  for (auto j = it; j != tasks_.end(); ++j) dead.push_back(std::move(*j));
  tasks_.erase(it, tasks_.end());
  dead.clear();
}

void SequenceRunner::Stop(uint64_t id) {
  for (auto& t : tasks_) if (t->id == id) t->cancelled = true;
  Reap();
}

void SequenceRunner::StopOwnedBy(const Component* owner) {
  // Without the hasOwner test, a null argument would also match tasks started with no owner.
  for (auto& t : tasks_) if (t->hasOwner && t->owner.get() == owner) t->cancelled = true;
  Reap();
}

void SequenceRunner::StopAll() {
  for (auto& t : tasks_) t->cancelled = true;
  Reap();
}

size_t SequenceRunner::Count() const {
  size_t n = 0;
  for (auto& t : tasks_) if (!(t->finished || t->cancelled)) ++n;
  return n;
}

// ---- DelayedCalls ------------------------------------------------------------

void DelayedCalls::Invoke(Component* owner, std::string name, double delay, std::function<void()> fn,
                          double repeat, bool realtime) {
  Call c;
  c.owner = owner;
  // Kept for comparing addresses in Cancel and IsInvoking; it is not dereferenced. Calls without
  // an owner hold null, so passing null there selects them.
  c.ownerPtr = owner;
  c.hasOwner = owner != nullptr;
  c.name = std::move(name);
  c.realtime = realtime;
  c.due = (realtime ? Time().unscaledTime : Time().time) + std::max(0.0, delay);
  c.repeat = repeat;
  c.fn = std::move(fn);
  c.order = order_++;
  calls_.push_back(std::move(c));
}

void DelayedCalls::Cancel(const Component* owner, const std::string& name) {
  // Only marks: a firing call may cancel others while Tick is working through them.
  for (auto& c : calls_) if (c.ownerPtr == owner && c.name == name) c.cancelled = true;
}

void DelayedCalls::CancelAll(const Component* owner) {
  for (auto& c : calls_) if (c.ownerPtr == owner) c.cancelled = true;
}

bool DelayedCalls::IsInvoking(const Component* owner, const std::string& name) const {
  for (auto& c : calls_)
    if (!c.cancelled && c.ownerPtr == owner && c.name == name && (!c.hasOwner || c.owner)) return true;
  return false;
}

// Erases at once, even from inside a firing call: Tick then finds no match for its remaining order
// numbers. order_ is not reset, so calls added afterwards cannot be mistaken for the old ones.
void DelayedCalls::Clear() { calls_.clear(); }

void DelayedCalls::Tick() {
  // Fire in due order; calls added while firing wait for the next frame.
  std::vector<size_t> due;
  for (size_t i = 0; i < calls_.size(); ++i) {
    const Call& c = calls_[i];
    if (c.cancelled) continue;
    double now = c.realtime ? Time().unscaledTime : Time().time;
    if (now + 1e-9 >= c.due) due.push_back(i);
  }
  std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
    if (calls_[a].due != calls_[b].due) return calls_[a].due < calls_[b].due;
    return calls_[a].order < calls_[b].order;
  });
  // Order numbers outlive changes to the vector, while the indexes in due may not.
  std::vector<uint64_t> orders;
  for (size_t i : due) orders.push_back(calls_[i].order);
  for (uint64_t ord : orders) {
    // Look the call up again: firing may have added calls (reallocation).
    Call* c = nullptr;
    for (auto& x : calls_) if (x.order == ord) { c = &x; break; }
    if (!c || c->cancelled) continue;
    // Destroy() marks at once and frees at the end of the frame: a dying owner is gone.
    if (c->hasOwner && (!c->owner || c->owner->IsDying())) { c->cancelled = true; continue; }
    // Copied because fn may add calls, and a reallocation would destroy the function while it
    // runs.
    std::function<void()> fn = c->fn;
    if (c->repeat > 0) {
      // Steps from the due time, not from now, so the rhythm does not drift. It fires once per
      // Tick: due 1.0, repeat 0.5 and now 2.2 leave due at 1.5, and the next Tick fires again.
      c->due += c->repeat;
    } else {
      // Marked before fn runs, so IsInvoking no longer counts it and fn can schedule the same name
      // again.
      c->cancelled = true;
    }
    fn();
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled; }),
               calls_.end());
}

// ---- Wall clock ----------------------------------------------------------------

double WallClockSeconds() {
  using namespace std::chrono;
  // The clock's zero point is arbitrary; only differences between two readings mean anything.
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

FramePacer::FramePacer(double hz) : period_(hz > 0 ? 1.0 / hz : 1.0 / 60), slotStart_(WallClockSeconds()) {}

double FramePacer::Remaining(double slotStart, double now, double period) {
  // With a period of 0.020, a slot begun at 5.000 and now 5.015, 0.005 is left; a frame that
  // overran gets 0.
  return std::max(0.0, period - (now - slotStart));
}

void FramePacer::EndFrame() {
  double now = WallClockSeconds();
  double rest = Remaining(slotStart_, now, period_);
  // A small margin: vsync'd presents land a little either side of the slot.
  if (rest > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  // Read again, since a sleep can overshoot. With a period of 0.020 and a slot start of 1.000,
  // waking at 1.021 sets the next start to 1.020, so the overshoot is made up; waking at 1.050
  // sets it to 1.050.
  double after = WallClockSeconds();
  // Behind by more than a slot (a stall): start afresh rather than race to catch up.
  slotStart_ = after - slotStart_ > 2 * period_ ? after : slotStart_ + period_;
  // A frame that ended slightly early would put the start in the future and lengthen the next
  // sleep.
  if (slotStart_ > after) slotStart_ = after;
}

}  // namespace pf
