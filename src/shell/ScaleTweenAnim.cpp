/*
 * Restarts a grow-in animation on each enable, or only on the first when IsAnimOncePerSceneActive
 * is set.
 */
#include "shell/ScaleTweenAnim.h"

#include "platform/render/object_tweens.h"

using namespace pf;

PF_REGISTER_COMPONENT(ScaleTweenAnim) {
  t.Field("AnimTime", &ScaleTweenAnim::AnimTime);
  t.Field("AnimDelay", &ScaleTweenAnim::AnimDelay);
  t.Field("DefaultScaleValue", &ScaleTweenAnim::DefaultScaleValue);
  t.Field("tweenType", &ScaleTweenAnim::tweenType);
  t.Field("IsAnimOncePerSceneActive", &ScaleTweenAnim::IsAnimOncePerSceneActive);
}

void ScaleTweenAnim::OnEnable() {
  if (IsAnimOncePerSceneActive && Animcount > 0) return;
  GameObject* o = gameObject();
  StopTweens(o);
  // Set before the tween, so the element stays invisible through AnimDelay; z takes its final
  // value now because ScaleXY leaves it alone.
  o->transform().SetLocalScale({0, 0, DefaultScaleValue.z});
  PlayTween(ScaleXY(o, {DefaultScaleValue.x, DefaultScaleValue.y}, AnimTime).SetDelay(AnimDelay).SetEase(tweenType));
  ++Animcount;
}
