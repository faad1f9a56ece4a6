#pragma once
// The level clock: minutes and seconds played, or a countdown after a bonus level started.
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

  static int TimeSpent();
  void StartTimer();
  void StopTimer() { timerActive = false; }
  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  static std::string Format(int seconds);
};
