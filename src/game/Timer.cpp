/*
 * Counts play time in fixed steps and shows it as a rising clock, or as a countdown on bonus
 * levels. Awake zeroes the shared time before Start publishes the instance and starts the count.
 * FixedUpdate feeds both the level's time and a separate tally that TakeCounted empties.
 */
#include "game/Timer.h"

#include <cstdio>

#include "game/LevelState.h"
#include "platform/render/render.h"
#include "platform/core/run_state.h"

using namespace pf;

Timer* Timer::Instance = nullptr;
static RunStatic r1(Timer::Instance);
float Timer::timeSpend = 1;
std::function<bool()> Timer::Covered;
std::function<void()> Timer::CountdownEnded;
static double s_counted = 0;
static RunStatic r2(Timer::Covered);
static RunStatic r3(Timer::CountdownEnded);
static RunStatic r4(s_counted);

PF_REGISTER_COMPONENT(Timer) {
  t.Field("totalseconds", &Timer::totalseconds);
  t.Op("StartTimer", &Timer::StartTimer);
  t.Op("StopTimer", &Timer::StopTimer);
}
static RunStatic s1("Timer.timeSpend", Timer::timeSpend);

double Timer::TakeCounted() {
  double c = s_counted;
  s_counted = 0;
  return c;
}

int Timer::TimeSpent() { return RoundHalfEven(timeSpend); }

int Timer::SecondsLeft() {
  if (!Instance) return 0;
  int left = Instance->ts - TimeSpent();
  return left > 0 ? left : 0;
}

void Timer::StartTimer() {
  ts = totalseconds;
  timerActive = true;
}

void Timer::Awake() { timeSpend = 0; }

void Timer::Start() {
  Instance = this;
  _timerTxt = GetComponent<Text>();
  StartTimer();
}

void Timer::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

std::string Timer::Format(int seconds) {
  if (seconds < 0) seconds = 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
  return buf;
}

void Timer::FixedUpdate() {
  if (!timerActive || LevelState::isPause || !LevelState::gameActive) return;
  if (Covered && Covered()) return;
  timeSpend += Time().fixedDeltaTime;
  s_counted += Time().fixedDeltaTime;
  bool ended = false;
  if (!LevelState::isBonusLevel) {
    _newTime = RoundHalfEven(timeSpend);
  } else {
    // With ts at 30, a timeSpend of 29.6 rounds to 30 and leaves 0, so the countdown ends here.
    _newTime = ts - RoundHalfEven(timeSpend);
    if (_newTime <= 0) {
      // Stopping the clock first keeps the next fixed step from reporting the end again.
      timerActive = false;
      ended = true;
    }
  }
  if (Text* t = _timerTxt.get()) t->text = Format(_newTime);
  // Called last, after the text already shows 00:00.
  if (ended && CountdownEnded) CountdownEnded();
}
