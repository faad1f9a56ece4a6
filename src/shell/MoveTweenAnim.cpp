#include "shell/MoveTweenAnim.h"

#include "platform/render/object_tweens.h"
#include "platform/render/render.h"

using namespace pf;

PF_REGISTER_COMPONENT(MoveTweenAnim) {
  t.Field("_moveMode", &MoveTweenAnim::_moveMode);
  t.Field("moveTime", &MoveTweenAnim::moveTime);
  t.Field("moveDelay", &MoveTweenAnim::moveDelay);
  t.Field("defaultValue", &MoveTweenAnim::defaultValue);
  t.Field("tweenType", &MoveTweenAnim::tweenType);
}

void MoveTweenAnim::OnEnable() {
  GameObject* o = gameObject();
  Transform& tr = o->transform();
  // Captured on the first enable, unless the element really rests at the origin.
  if (_InitialPosition == Vec3{0, 0, 0}) _InitialPosition = tr.localPosition();
  StopTweens(o);
  tr.SetLocalPosition(_InitialPosition);

  // An interface element is laid out in its canvas, so it moves in local units;
  // anything else moves in the world.
  bool ui = o->GetComponent<RectTransform>() != nullptr;
  Vec3 p = ui ? tr.localPosition() : tr.position();
  bool vertical = _moveMode == eMOVE_MODE::Up || _moveMode == eMOVE_MODE::Down;
  float sign = (_moveMode == eMOVE_MODE::Up || _moveMode == eMOVE_MODE::Right) ? 1.0f : -1.0f;
  float rest = vertical ? p.y : p.x;
  float start = rest + sign * defaultValue;
  Vec3 s = p;
  (vertical ? s.y : s.x) = start;
  if (ui) tr.SetLocalPosition(s);
  else tr.SetPosition(s);
  TweenDesc d = ui ? (vertical ? MoveLocalY(o, rest, moveTime) : MoveLocalX(o, rest, moveTime))
                   : (vertical ? MoveY(o, rest, moveTime) : MoveX(o, rest, moveTime));
  PlayTween(d.SetDelay(moveDelay).SetEase(tweenType));
}
