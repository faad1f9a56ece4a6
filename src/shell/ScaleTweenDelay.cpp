/*
 * Checks the button once in Start and, if it may pulse, starts ScaleTween's pulse after the delay
 * without checking the button again.
 */
#include "shell/ScaleTweenDelay.h"

#include "shell/ScaleTween.h"

using namespace pf;

PF_REGISTER_COMPONENT(ScaleTweenDelay) {
  t.Field("endScale", &ScaleTweenDelay::endScale);
  t.Field("duration", &ScaleTweenDelay::duration);
  t.Field("delayToStart", &ScaleTweenDelay::delayToStart);
}

void ScaleTweenDelay::Start() {
  if (!ScaleTween::MayPulse(gameObject())) return;
  InvokeRealtime("Pulse", delayToStart, [this] { ScaleTween::Pulse(gameObject(), endScale, duration); });
}
