#include "services/PopUpArbiter.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/run_state.h"
#include "platform/core/time.h"
#include "platform/store/settings.h"

using namespace pf;

namespace {

// ---- The designers' table: order, budget and the quiet start ----
//   priority      lower opens first when several wait
//   advert        never queued: skipped (and logged) when it cannot show at once
//   levelEndOnly  when it has to wait, it waits for a level end rather than any free moment
//   budgeted      counts against the level end's budget (a follow-up such as the coins of an
//                 opened gift box does not: it is the same reward, announced)
//   playTimeGate  held back in a first-time player's first minutes of play
struct Row {
  PopUpArbiter::Rule rule;
  bool budgeted;
  bool playTimeGate;
};
constexpr Row kRows[] = {
    /* DailyReward       */ {{"daily reward", 10, false, false}, true, false},
    /* OfflineEarnings   */ {{"offline earnings", 20, false, false}, true, false},
    /* WelcomeGift       */ {{"welcome gift", 5, false, false}, true, false},
    /* NewFish           */ {{"new fish", 30, false, true}, true, false},
    /* Chest             */ {{"chest page", 25, false, true}, true, false},
    /* GiftBox           */ {{"gift box", 40, false, true}, true, false},
    /* WatchToUnlock     */ {{"watch to unlock", 45, false, true}, true, false},
    /* WatchVideoUpgrade */ {{"watch video fish offer", 46, false, true}, true, false},
    /* CoinsAdded        */ {{"coins added", 1, false, false}, false, false},
    /* Rate              */ {{"rate page", 50, false, true}, true, false},
    /* Share             */ {{"share page", 55, false, true}, true, false},
    /* MenuAdvert        */ {{"menu advert", 60, true, false}, false, false},
    /* Interstitial      */ {{"interstitial", 90, true, false}, false, true},
    /* AppOpen           */ {{"app-open advert", 91, true, false}, false, true},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == static_cast<size_t>(PopUpArbiter::Kind::Count));
constexpr int kLevelEndBudget = 2;           // pop-ups one level end shows; the rest wait for the next
constexpr double kAdvertFreePlay = 600.0;    // a first-time player's first ten minutes of play
constexpr const char* kPlayTimeKey = "PlayTime";
constexpr const char* kFirstLevelEndedKey = "FirstLevelEnded";
constexpr const char* kNewPlayerKey = "NewPlayer";  // 1 from the very first start until the quiet start is over
constexpr const char* kLevelKey = "challangesDone";

struct OnScreen {
  bool open = false;
  PopUpArbiter::Kind kind = PopUpArbiter::Kind::Count;
  PopUpArbiter::IsOpen isOpen;
};

struct State {
  OnScreen current;
  uint64_t order = 0;
  uint64_t lastTickFrame = ~0ull;
  bool atLevelEnd = false;
  bool endingLevel = false;  // verdict given, its page not yet up: nothing covers the finish
  int budgetLeft = 0;
  double unsavedPlay = 0;
};
State& S() {
  static State s;
  return s;
}
struct Waiting {
  PopUpArbiter::Kind kind;
  PopUpArbiter::Opener open;
  PopUpArbiter::IsOpen isOpen;
  uint64_t order;
};
std::vector<Waiting>& Queue() {
  static std::vector<Waiting> q;
  return q;
}
const Row& RowOf(PopUpArbiter::Kind k) { return kRows[static_cast<size_t>(k)]; }

}  // namespace

static RunStateReset s_reset([] { PopUpArbiter::ResetRunState(); });
static StaticRegistration s_current("PopUpArbiter.current", [] { return Var(PopUpArbiter::Current()); });
// A level rewind starts the level again from its load: what was on screen and waiting then.
static pf::RunStateCapture s_capture([] {
  return std::function<void()>([s = S(), q = Queue()] {
    S() = s;
    Queue() = q;
  });
});

void PopUpArbiter::ResetRunState() {
  S() = State{};
  Queue().clear();
}

const PopUpArbiter::Rule& PopUpArbiter::RuleOf(Kind k) { return RowOf(k).rule; }
int PopUpArbiter::LevelEndBudget() { return kLevelEndBudget; }
double PopUpArbiter::AdvertFreePlaySeconds() { return kAdvertFreePlay; }

void PopUpArbiter::FirstStart() {
  if (Settings().HasKey(kNewPlayerKey)) return;
  Settings().SetInt(kNewPlayerKey, 1);
  Settings().SetFloat(kPlayTimeKey, 0);
}

bool PopUpArbiter::NewPlayer() { return Settings().GetInt(kNewPlayerKey, 0) == 1; }

double PopUpArbiter::PlaySeconds() { return Settings().GetFloat(kPlayTimeKey, 0) + S().unsavedPlay; }

void PopUpArbiter::AddPlayTime(double seconds) {
  if (seconds <= 0) return;
  State& s = S();
  s.unsavedPlay += seconds;
  // Written a second at a time: close enough for a ten-minute rule, and few writes.
  if (s.unsavedPlay >= 1.0) {
    const double total = PlaySeconds();
    s.unsavedPlay = 0;
    Settings().SetFloat(kPlayTimeKey, static_cast<float>(total));
    if (total >= kAdvertFreePlay && NewPlayer()) Settings().SetInt(kNewPlayerKey, 0);
  }
}

bool PopUpArbiter::FirstLevelShield() {
  return NewPlayer() && Settings().GetInt(kLevelKey, 1) <= 1 && Settings().GetInt(kFirstLevelEndedKey, 0) == 0;
}

bool PopUpArbiter::AdvertsAllowed() { return !NewPlayer() || (!FirstLevelShield() && PlaySeconds() >= kAdvertFreePlay); }

bool PopUpArbiter::Busy() {
  OnScreen& c = S().current;
  if (c.open && c.isOpen && !c.isOpen()) c.open = false;
  return c.open;
}

bool PopUpArbiter::IsShowing(Kind k) { return Busy() && S().current.kind == k; }

bool PopUpArbiter::IsWaiting(Kind k) {
  for (const Waiting& w : Queue())
    if (w.kind == k) return true;
  return false;
}

std::string PopUpArbiter::Current() { return Busy() ? RuleOf(S().current.kind).name : ""; }

bool PopUpArbiter::MayOpenNow(Kind k, bool waited) {
  if (Busy()) return false;
  const Row& r = RowOf(k);
  if (FirstLevelShield()) return false;
  // Between the verdict and its page only the level end's own pop-ups (the rate pop-up the
  // page waits for) may open: the rest would cover the finish.
  if (S().endingLevel && !r.rule.levelEndOnly) return false;
  if (r.playTimeGate && !AdvertsAllowed()) return false;
  const State& s = S();
  // One that has waited for a level end opens at one, never in the middle of play.
  if (waited && r.rule.levelEndOnly && !s.atLevelEnd) return false;
  if (s.atLevelEnd && r.budgeted && s.budgetLeft <= 0) return false;
  return true;
}

bool PopUpArbiter::OpenEntry(Entry e) {
  if (!e.open || !e.open()) {
    LogInfo(std::string("pop-up: ") + RuleOf(e.kind).name + " could not open here; it is dropped");
    return false;
  }
  State& s = S();
  s.current = {true, e.kind, std::move(e.isOpen)};
  if (s.atLevelEnd && RowOf(e.kind).budgeted) --s.budgetLeft;
  LogInfo(std::string("pop-up: ") + RuleOf(e.kind).name + " opened");
  return true;
}

bool PopUpArbiter::Request(Kind k, Opener open, IsOpen isOpen) {
  const Rule& rule = RuleOf(k);
  if (IsShowing(k)) {
    LogInfo(std::string("pop-up: ") + rule.name + " is already on screen");
    return false;
  }
  if (MayOpenNow(k, false)) return OpenEntry({k, std::move(open), std::move(isOpen), 0});
  if (rule.advert) {
    LogInfo(std::string("pop-up: ") + rule.name + " skipped (" +
            (Busy() ? "\"" + Current() + "\" is open" : std::string("the player's first minutes")) + ")");
    return false;
  }
  auto& q = Queue();
  q.erase(std::remove_if(q.begin(), q.end(), [k](const Waiting& w) { return w.kind == k; }), q.end());
  q.push_back({k, std::move(open), std::move(isOpen), ++S().order});
  LogInfo(std::string("pop-up: ") + rule.name + " waits its turn" + (Busy() ? " after \"" + Current() + "\"" : ""));
  return false;
}

void PopUpArbiter::Track(Kind k, IsOpen isOpen) {
  if (Busy()) {
    if (S().current.kind != k)
      LogError(std::string("pop-up: ") + RuleOf(k).name + " opened over \"" + Current() + "\"");
    return;
  }
  S().current = {true, k, std::move(isOpen)};
}

void PopUpArbiter::OpenNextWaiting() {
  auto& q = Queue();
  while (!Busy() && !q.empty()) {
    auto best = q.end();
    for (auto it = q.begin(); it != q.end(); ++it) {
      if (!MayOpenNow(it->kind, true)) continue;
      if (best == q.end() || RuleOf(it->kind).priority < RuleOf(best->kind).priority ||
          (RuleOf(it->kind).priority == RuleOf(best->kind).priority && it->order < best->order))
        best = it;
    }
    if (best == q.end()) return;
    Waiting w = std::move(*best);
    q.erase(best);
    OpenEntry({w.kind, std::move(w.open), std::move(w.isOpen), w.order});
  }
}

void PopUpArbiter::Tick() {
  State& s = S();
  if (s.lastTickFrame == Time().frame) return;
  s.lastTickFrame = Time().frame;
  OpenNextWaiting();
}

void PopUpArbiter::LevelStarted() {
  S().atLevelEnd = false;
  S().endingLevel = false;
}

void PopUpArbiter::LevelEnded() {
  if (Settings().GetInt(kFirstLevelEndedKey, 0) == 0) Settings().SetInt(kFirstLevelEndedKey, 1);
  State& s = S();
  s.endingLevel = true;
  s.atLevelEnd = true;
  s.budgetLeft = kLevelEndBudget;
}

void PopUpArbiter::LevelEndPageShown() { S().endingLevel = false; }
