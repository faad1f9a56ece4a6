#pragma once
// A squeeze of x and y that repeats by its loop kind, restarted every time the object is enabled;
// held at rest while the reduced-motion setting is on.
#include "platform/core/engine.h"
#include "platform/time/tween.h"

class LoopScaleTweenAnim : public pf::Component {
 public:
  float _xx = 1.1f;
  float _yy = 1.1f;
  float _time = 0.5f;
  float _delay = 0;
  pf::Ease _easetype = pf::Ease::Linear;
  pf::LoopType _looptype = pf::LoopType::PingPong;
  void OnEnable() override;
  void Update() override;
  void StartAnim();

 private:
  bool calm_ = false;
};
