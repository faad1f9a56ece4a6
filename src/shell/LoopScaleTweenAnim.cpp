/*
 * Plays a looping scale tween that starts after _delay on the real clock. Update follows the
 * reduced-motion setting through calm_, and StartAnim plays nothing while that is set.
 */
#include "shell/LoopScaleTweenAnim.h"

#include "game/ReducedMotion.h"
#include "platform/render/object_tweens.h"

using namespace pf;

PF_REGISTER_COMPONENT(LoopScaleTweenAnim) {
  t.Field("_xx", &LoopScaleTweenAnim::_xx);
  t.Field("_yy", &LoopScaleTweenAnim::_yy);
  t.Field("_time", &LoopScaleTweenAnim::_time);
  t.Field("_delay", &LoopScaleTweenAnim::_delay);
  t.Field("_easetype", &LoopScaleTweenAnim::_easetype);
  t.Field("_looptype", &LoopScaleTweenAnim::_looptype);
  t.Op("StartAnim", &LoopScaleTweenAnim::StartAnim);
}

void LoopScaleTweenAnim::OnEnable() {
  calm_ = ReducedMotion::On();
  // A start still pending from an earlier enabling would restart the tween partway through.
  CancelInvoke("StartAnim");
  transform().SetLocalScale({1, 1, 1});
  InvokeRealtime("StartAnim", _delay, [this] { StartAnim(); });
}

// The setting may change while the object shows (the settings page over the menu).
void LoopScaleTweenAnim::Update() {
  const bool calm = ReducedMotion::On();
  // Acts only on a change; without this StartAnim would restart the tween every frame.
  if (calm == calm_) return;
  calm_ = calm;
  if (!calm) {
    StartAnim();
    return;
  }
  StopTweens(gameObject(), false, kTweenTransform);
  transform().SetLocalScale({1, 1, 1});
}

void LoopScaleTweenAnim::StartAnim() {
  GameObject* o = gameObject();
  StopTweens(o);
  o->transform().SetLocalScale({1, 1, 1});
  // Checked after the reset, so a delayed start that fires in calm mode leaves the object at scale
  // 1.
  if (calm_) return;
  // LoopType::None plays the tween once; for the other kinds -1 repeats it without end.
  int loops = _looptype == LoopType::None ? 1 : -1;
  PlayTween(ScaleXY(o, {_xx, _yy}, _time).SetEase(_easetype).SetLoops(loops, _looptype));
}
