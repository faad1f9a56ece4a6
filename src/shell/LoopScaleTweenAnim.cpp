#include "shell/LoopScaleTweenAnim.h"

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
  CancelInvoke("StartAnim");
  transform().SetLocalScale({1, 1, 1});
  InvokeRealtime("StartAnim", _delay, [this] { StartAnim(); });
}

void LoopScaleTweenAnim::StartAnim() {
  GameObject* o = gameObject();
  StopTweens(o);
  o->transform().SetLocalScale({1, 1, 1});
  int loops = _looptype == LoopType::None ? 1 : -1;
  PlayTween(ScaleXY(o, {_xx, _yy}, _time).SetEase(_easetype).SetLoops(loops, _looptype));
}
