#include "puzzle/GasPoison.h"

#include "puzzle/LevelFlow.h"
#include "platform/physics/physics.h"
#include "puzzle/Fish.h"

using namespace pf;

PF_REGISTER_COMPONENT(GasPoison) {
  t.Field("freezeFish", &GasPoison::freezeFish);
  t.Op("DestroyGradually", &GasPoison::DestroyGradually);
}

void GasPoison::Start() {
  if (!freezeFish) return;
  LevelFlow* gm = LevelFlow::Current();
  Fish* fish = gm ? gm->CurrentFish() : nullptr;
  if (!fish) return;
  if (Rigidbody2D* rb = fish->GetComponent<Rigidbody2D>()) {
    rb->SetKinematic(true);
    // A kinematic body keeps its velocity: stop it so the fish really stays put.
    rb->SetVelocity({0, 0});
    rb->SetAngularVelocity(0);
  }
}

Sequence GasPoison::DestroyGradually() {
  co_await Wait(1.0);
  pf::Destroy(gameObject());
}
