#pragma once
// Fades the object's interface graphic in or out every time it is enabled.
#include "platform/core/engine.h"

class FadeEffectHandler : public pf::Component {
 public:
  enum class eFADE_MODE { FadeIn = 0, fadeOut = 1 };
  eFADE_MODE _fademode = eFADE_MODE::FadeIn;
  float fadeAmount = 1;
  float fadeTime = 0.5f;
  float fadeDelay = 0;

  void OnEnable() override;
  void RequestToFadeFrom(float _fd_time, float _fd_delay, float _fd_Amount);
  void SetToDefaultValue();
  void OnUpdateProcess(float _value);

 private:
  float StartAlpha() const { return _fademode == eFADE_MODE::FadeIn ? 0.0f : 1.0f; }
};
