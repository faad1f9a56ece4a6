#pragma once
// Tweens of scene objects: moves, scales, punches, colours and fades, bound to
// the tween service (tween.h) by the object's key. A tween whose object died
// does nothing and is dropped with the object.
//
//   PlayTween(MoveTo(fish, target, 1).SetEase(Ease::Linear).OnComplete(...));
#include "platform/core/engine.h"
#include "platform/time/tween.h"

namespace pf {

class Graphic;
class SpriteRenderer;

// Kind bits: which part of an object a tween drives.
constexpr uint32_t kTweenTransform = 1;
constexpr uint32_t kTweenColor = 2;
constexpr uint32_t kTweenValue = 4;

TweenDesc MoveTo(GameObject* o, Vec3 worldTarget, float duration);
TweenDesc MoveX(GameObject* o, float worldX, float duration);
TweenDesc MoveY(GameObject* o, float worldY, float duration);
TweenDesc MoveLocalTo(GameObject* o, Vec3 localTarget, float duration);
TweenDesc MoveLocalX(GameObject* o, float localX, float duration);
TweenDesc MoveLocalY(GameObject* o, float localY, float duration);
TweenDesc ScaleTo(GameObject* o, Vec3 target, float duration);
TweenDesc ScaleXY(GameObject* o, Vec2 target, float duration);  // z unchanged
TweenDesc RotateTo(GameObject* o, float localDegrees, float duration);
TweenDesc PunchScale(GameObject* o, Vec3 amount, float duration, int vibrato = 10, float elasticity = 1);
// Colour of an interface graphic or a sprite on the object.
TweenDesc ColorTo(Graphic* g, Color target, float duration);
TweenDesc AlphaTo(Graphic* g, float alpha, float duration);
TweenDesc SpriteColorTo(SpriteRenderer* s, Color target, float duration);
TweenDesc SpriteAlphaTo(SpriteRenderer* s, float alpha, float duration);
// A value tween keyed by `o` (may be null for none).
TweenDesc ValueTo(GameObject* o, float from, float to, float duration, std::function<void(float)> onUpdate);
// A timer on the tween clock: fires `fn` after `delay`, dies with `o`.
TweenDesc DelayedCall(GameObject* o, float delay, std::function<void()> fn);

TweenId PlayTween(TweenDesc desc);
int StopTweens(GameObject* o, bool complete = false, uint32_t kinds = kAnyKind);
int PauseTweens(GameObject* o);
int ResumeTweens(GameObject* o);
bool IsTweening(GameObject* o);

// Registers the tween clock with the engine (idempotent).
void InstallTweens();

}  // namespace pf
