#include "puzzle/PingPongMove.h"

#include "platform/render/object_tweens.h"

using namespace pf;

PF_REGISTER_COMPONENT(PingPongMove) {
  t.Field("endVal", &PingPongMove::endVal);
  t.Field("duration", &PingPongMove::duration);
}

void PingPongMove::Start() {
  PlayTween(MoveX(gameObject(), endVal, duration).SetEase(Ease::Linear).SetLoops(-1, LoopType::PingPong));
}
