#include "puzzle/DynamicParticle.h"

#include <cmath>

#include "platform/core/layers.h"
#include "platform/physics/physics.h"

using namespace pf;

PF_REGISTER_COMPONENT(DynamicParticle) {
  t.Field("particleImages", &DynamicParticle::particleImages);
  t.Field("currentImage", &DynamicParticle::currentImage);
  t.Field("GAS_FLOATABILITY", &DynamicParticle::GAS_FLOATABILITY);
  t.Field("particleLifeTime", &DynamicParticle::particleLifeTime);
}

Rigidbody2D* DynamicParticle::Body() {
  Rigidbody2D* rb = body_.get();
  // A copied drop starts with the original's handle: look again for its own body.
  if (!rb || rb->gameObject() != gameObject()) {
    rb = GetComponent<Rigidbody2D>();
    body_ = rb;
  }
  return rb;
}

void DynamicParticle::Awake() {
  if (currentState == STATES::NONE) SetState(STATES::WATER);
}

void DynamicParticle::SetState(STATES newState) {
  if (newState == currentState) return;
  Rigidbody2D* rb = Body();
  switch (newState) {
    case STATES::WATER:
      if (rb) rb->SetGravityScale(1.0f);
      break;
    case STATES::GAS: {
      particleLifeTime *= 0.5f;
      if (rb) rb->SetGravityScale(0);
      if (gameObject()->layer() != layers::kGas) gameObject()->SetLayer(layers::kGas);
      break;
    }
    case STATES::LAVA:
      if (rb) rb->SetGravityScale(0.3f);
      // Lava must not count as water in the goal, nor meet water as water does.
      if (gameObject()->layer() != layers::kLava) gameObject()->SetLayer(layers::kLava);
      break;
    case STATES::NONE:
      pf::Destroy(gameObject());
      return;
  }
  currentState = newState;
  startTime = Time().time;
  if (rb) rb->SetVelocity({0, 0});
  if (GameObject* img = currentImage.get()) img->SetActive(false);
  size_t i = static_cast<size_t>(newState);
  currentImage = i < particleImages.size() ? particleImages[i] : Ref<GameObject>();
  if (GameObject* img = currentImage.get()) img->SetActive(true);
}

void DynamicParticle::Update() {
  if (currentState == STATES::NONE) return;
  Rigidbody2D* rb = Body();
  Vec2 v = rb ? rb->velocity() : Vec2{};
  if (currentState == STATES::GAS && rb && v.y < 50) rb->AddForce({0, GAS_FLOATABILITY});
  float k = 1 - static_cast<float>(Time().time - startTime) / particleLifeTime;
  if (k <= 0) {
    pf::Destroy(gameObject());
    return;
  }
  // The drop is drawn shrinking all the time, but its own scale (its collider's) follows only
  // while it moves: a resting pool of long-lived drops would otherwise be rebuilt and woken
  // over and over for a change of a hair. The picture makes up the difference.
  if (bodyScale_ <= 0 || !rb || rb->IsAwake()) bodyScale_ = k;
  Vec3 own{bodyScale_, bodyScale_, 0};
  if (transform().localScale() != own) transform().SetLocalScale(own);
  const float f = k / bodyScale_;
  if (GameObject* img = currentImage.get()) {
    // Stretch with speed: wider when moving sideways; the vertical term goes to depth. Gas is
    // not stretched.
    Vec3 s = currentState == STATES::GAS ? Vec3{1, 1, 1} : Vec3{1 + std::fabs(v.x) / 30, 1, 1 + std::fabs(v.y) / 30};
    s = {s.x * f, s.y * f, s.z * f};
    if (img->transform().localScale() != s) img->transform().SetLocalScale(s);
  }
}

void DynamicParticle::OnCollisionEnter2D(const Collision2D& c) {
  if (currentState != STATES::WATER || !c.otherObject || !c.otherObject->CompareTag("DynamicParticle")) return;
  DynamicParticle* other = c.otherObject->GetComponent<DynamicParticle>();
  if (other && other->currentState == STATES::LAVA) SetState(STATES::GAS);
}
