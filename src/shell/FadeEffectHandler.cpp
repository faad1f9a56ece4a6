/*
 * Restarts a linear fade of the object's Graphic each time the component is enabled, with the
 * reset and the tween steps both writing the alpha through OnUpdateProcess.
 */
#include "shell/FadeEffectHandler.h"

#include "platform/render/object_tweens.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(FadeEffectHandler) {
  t.Field("_fademode", &FadeEffectHandler::_fademode);
  t.Field("fadeAmount", &FadeEffectHandler::fadeAmount);
  t.Field("fadeTime", &FadeEffectHandler::fadeTime);
  t.Field("fadeDelay", &FadeEffectHandler::fadeDelay);
  t.Op("SetToDefaultValue", &FadeEffectHandler::SetToDefaultValue);
  t.Op("OnUpdateProcess", &FadeEffectHandler::OnUpdateProcess);
}

void FadeEffectHandler::OnEnable() {
  // A tween left from an earlier enabling would go on writing the alpha against the new one.
  StopTweens(gameObject());
  // Applied at once, so the graphic does not keep its old alpha during fadeDelay.
  SetToDefaultValue();
  RequestToFadeFrom(fadeTime, fadeDelay, fadeAmount);
}

void FadeEffectHandler::SetToDefaultValue() { OnUpdateProcess(StartAlpha()); }

void FadeEffectHandler::OnUpdateProcess(float _value) {
  if (Graphic* g = GetComponent<Graphic>()) g->color.a = _value;
}

void FadeEffectHandler::RequestToFadeFrom(float _fd_time, float _fd_delay, float _fd_Amount) {
  // The callback may run after the component has gone, so it holds a Ref and checks it at each
  // step. The amount is the alpha to end on: fadeOut runs from 1 to it, so it shows only with an
  // amount below 1.
  Ref<FadeEffectHandler> self = this;
  PlayTween(ValueTo(gameObject(), StartAlpha(), _fd_Amount, _fd_time, [self](float v) {
              if (FadeEffectHandler* f = self.get()) f->OnUpdateProcess(v);
            })
                .SetDelay(_fd_delay)
                .SetEase(Ease::Linear)
                .SetIgnoreTimeScale(true));  // fades of the interface go on while paused
}
