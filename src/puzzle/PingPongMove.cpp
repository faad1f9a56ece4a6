#include "puzzle/PingPongMove.h"

#include "game/ReducedMotion.h"
#include "platform/render/object_tweens.h"

using namespace pf;

PF_REGISTER_COMPONENT(PingPongMove) {
  t.Field("endVal", &PingPongMove::endVal);
  t.Field("duration", &PingPongMove::duration);
}

void PingPongMove::Start() {
  startX_ = transform().position().x;
  if (!ReducedMotion::Calms(gameObject())) Glide();
}

void PingPongMove::Update() {
  const bool calm = ReducedMotion::Calms(gameObject());
  if (calm == !gliding_) return;
  StopTweens(gameObject(), false, kTweenTransform);
  gliding_ = false;
  // Back at its start either way: at rest where the designer put it, or gliding the same legs.
  Vec3 p = transform().position();
  transform().SetPosition({startX_, p.y, p.z});
  if (!calm) Glide();
}

void PingPongMove::Glide() {
  PlayTween(MoveX(gameObject(), endVal, duration).SetEase(Ease::Linear).SetLoops(-1, LoopType::PingPong));
  gliding_ = true;
}
