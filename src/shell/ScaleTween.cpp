/*
 * Pulses an object's scale without end, unless it carries a button that cannot be pressed when
 * Start runs.
 */
#include "shell/ScaleTween.h"

#include "platform/render/object_tweens.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(ScaleTween) {
  t.Field("endScale", &ScaleTween::endScale);
  t.Field("duration", &ScaleTween::duration);
}

bool ScaleTween::MayPulse(GameObject* o) {
  Button* b = o->GetComponent<Button>();
  return !b || b->IsInteractable();
}

void ScaleTween::Pulse(GameObject* o, float e, float duration) {
  // A loop count of -1 repeats forever, and PingPong runs each second pass back to the starting
  // scale.
  PlayTween(ScaleTo(o, {e, e, e}, duration).SetLoops(-1, LoopType::PingPong));
}

void ScaleTween::Start() {
  if (MayPulse(gameObject())) Pulse(gameObject(), endScale, duration);
}
