#pragma once
// The level clock: minutes and seconds played, or a countdown on a bonus level. It counts play
// only: not before play starts, not under a page or a pop-up (the controller says which).
#include <functional>

#include "platform/core/engine.h"

namespace pf { class Text; }

class Timer : public pf::Component {
 public:
  static Timer* Instance;
  static float timeSpend;
  pf::Ref<pf::Text> _timerTxt;
  int totalseconds = 30;
  int ts = 0;        // seconds of the countdown
  int _newTime = 0;  // seconds shown
  bool timerActive = false;

  // Installed by the level controller: true while something covers the level.
  static std::function<bool()> Covered;
  // Called once when a bonus level's countdown reaches zero.
  static std::function<void()> CountdownEnded;
  // Seconds counted since the last call (the play-time record takes them).
  static double TakeCounted();

  static int TimeSpent();
  // Whole seconds the countdown had left (0 without a clock).
  static int SecondsLeft();
  void StartTimer();
  void StopTimer() { timerActive = false; }
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  static std::string Format(int seconds);
};
