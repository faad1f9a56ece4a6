#include "platform/physics/physics_world.h"

#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/core/log.h"
#include "platform/physics/physics_world_impl.h"

namespace pf {

// ---------------------------------------------------------------------------------------------

namespace {

// Box2D's solver takes its per-step arrays (~150 bytes per touching contact) from the heap once
// they outgrow its 100 KB stack, i.e. from ~700 touching contacts on. With glibc's adaptive
// thresholds that block sat at the top of the heap and was handed back to the system at every
// free, then page-faulted in again at the next sub-step: a 400-drop pool took 120,000 page
// faults in 30 s and 0.15 ms more per step (20 %). Keeping freed memory in the heap costs no
// resident memory (measured the same) and stops the churn.
void KeepSolverMemory() {
#if defined(__GLIBC__)
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)once;
#endif
}

float ValidScale(float scale) {
  return Finite(scale) && scale >= 1 && scale <= 64 ? scale : PhysicsSettings{}.lengthScale;
}
}  // namespace

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : settings_(settings) {
  if (settings_.subSteps < 1) settings_.subSteps = 1;
  settings_.lengthScale = ValidScale(settings_.lengthScale);
  KeepSolverMemory();
  impl_ = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetSettings(const PhysicsSettings& settings) {
  const float oldScale = settings_.lengthScale;
  settings_ = settings;
  settings_.lengthScale = ValidScale(settings_.lengthScale);
  if (settings_.lengthScale != oldScale && impl_->bodies.LiveCount() > 0) {
    LogError("physics: the length scale changes only in an empty world; kept");
    settings_.lengthScale = oldScale;
  }
  if (settings_.subSteps < 1) settings_.subSteps = 1;
  if (settings_.velocityIterations < 1) settings_.velocityIterations = 1;
  if (settings_.positionIterations < 0) settings_.positionIterations = 0;
  if (!Finite(settings_.maxSpeed) || settings_.maxSpeed < 0) settings_.maxSpeed = 0;
  if (!Finite(settings_.gravity)) settings_.gravity = {0, -9.81f};
  if (settings_.lengthScale != impl_->scale) {
    impl_->MakeWorld();  // empty: nothing to carry over
  } else {
    impl_->ApplySettings();
  }
  impl_->changed = true;
}

void PhysicsWorld::SetGravity(Vec2 g) {
  if (!Finite(g)) {
    LogError("physics: non-finite gravity ignored");
    return;
  }
  settings_.gravity = g;
  impl_->world->SetGravity(impl_->In(g));
}

void PhysicsWorld::Clear() {
  if (impl_->Locked("Clear")) return;
  Impl& m = *impl_;
  // Generations are kept so ids from before the clear stay dead; slots are then reused lowest
  // first, as in a fresh world.
  for (uint32_t i = 0; i < m.bodies.size(); ++i) {
    m.bodies[i].body = nullptr;
    m.bodies[i].colliders.clear();
  }
  for (uint32_t i = 0; i < m.colliders.size(); ++i) {
    m.colliders[i].fixture = nullptr;
    m.colliders[i].points.clear();
  }
  m.bodies.ReleaseAll();
  m.colliders.ReleaseAll();
  for (uint32_t slot : m.busy) m.bodies[slot].busy = false;
  m.busy.clear();
  m.awake.clear();
  m.events.clear();
  m.carriedContacts.clear();
  // The sleep rule looks at windows of steps counted from here: a cleared world counts from
  // zero again, or a scene played again would fall asleep on other steps than the first time.
  m.stepCount = 0;
  m.MakeWorld();
}

// ---- bodies ----

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc, std::string* error) {
  Impl& m = *impl_;
  if (m.Locked("CreateBody")) return {};
  if (!Finite(desc.position) || !Finite(desc.angleDeg) || !Finite(desc.gravityScale) ||
      !Finite(desc.linearDamping) || !Finite(desc.angularDamping)) {
    Fail(error, "body position, angle, gravity scale and damping must be finite numbers");
    return {};
  }
  const uint32_t slot = m.bodies.Acquire();
  Impl::BodyRec& r = m.bodies[slot];
  b2BodyDef def;
  def.type = ToB2(desc.type);
  def.position = m.In(desc.position);
  def.angle = desc.angleDeg * kDeg2Rad;
  def.gravityScale = desc.gravityScale;
  def.linearDamping = std::max(0.0f, desc.linearDamping);
  def.angularDamping = std::max(0.0f, desc.angularDamping);
  def.fixedRotation = desc.fixedRotation;
  def.bullet = desc.bullet;
  def.enabled = desc.enabled;
  def.userData.pointer = uintptr_t{slot} + 1;
  r.body = m.world->CreateBody(&def);
  m.changed = true;
  r.serial = m.nextSerial++;
  r.userKey = desc.userKey;
  r.pendingForce = {};
  r.constantForce = {};
  r.stopAfterStep = false;
  r.still = 0;
  r.awakeStep = 0;
  r.colliders.clear();
  return {slot, m.bodies.Generation(slot)};
}

bool PhysicsWorld::DestroyBody(BodyId id) {
  Impl& m = *impl_;
  Impl::BodyRec* r = m.Body(id);
  if (!r || m.Locked("DestroyBody")) return false;
  for (uint32_t c : r->colliders) m.FreeCollider(c);  // b2 frees the fixtures with the body
  r->colliders.clear();
  m.world->DestroyBody(r->body);
  m.changed = true;
  r->body = nullptr;
  m.bodies.Release(id.slot);
  return true;
}

bool PhysicsWorld::IsAlive(BodyId id) const { return impl_->Body(id) != nullptr; }
size_t PhysicsWorld::BodyCount() const { return impl_->bodies.LiveCount(); }

Vec2 PhysicsWorld::Position(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? impl_->Out(r->body->GetPosition()) : Vec2{};
}
float PhysicsWorld::AngleDeg(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->body->GetAngle() * kRad2Deg : 0.0f;
}
void PhysicsWorld::SetPosition(BodyId id, Vec2 p) {
  auto* r = impl_->Body(id);
  if (r) SetTransform(id, p, r->body->GetAngle() * kRad2Deg);
}
void PhysicsWorld::SetTransform(BodyId id, Vec2 p, float a) {
  auto* r = impl_->Body(id);
  if (!r || impl_->Locked("SetTransform")) return;
  if (!Finite(p) || !Finite(a)) {
    LogError("physics: non-finite body transform ignored");
    return;
  }
  // Box2D wakes the body and what it touches on every teleport, even to where it already is:
  // one to the same place changes nothing, so it wakes nothing.
  if (impl_->Out(r->body->GetPosition()) == p && r->body->GetAngle() == a * kDeg2Rad) return;
  // Box2D does not wake what rests on a static (or resting kinematic) body that is
  // moved by hand: a pin pulled out from under sleeping drops would leave them hanging.
  for (b2ContactEdge* ce = r->body->GetContactList(); ce; ce = ce->next)
    if (ce->other) ce->other->SetAwake(true);
  impl_->Disturb(r->body);
  r->body->SetTransform(impl_->In(p), a * kDeg2Rad);
  impl_->changed = true;
  r->body->SetAwake(true);
  for (b2ContactEdge* ce = r->body->GetContactList(); ce; ce = ce->next)
    if (ce->other) ce->other->SetAwake(true);
}

Vec2 PhysicsWorld::Velocity(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? impl_->Out(r->body->GetLinearVelocity()) : Vec2{};
}
void PhysicsWorld::SetVelocity(BodyId id, Vec2 v) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(v)) {
    LogError("physics: non-finite velocity ignored");
    return;
  }
  r->body->SetLinearVelocity(impl_->In(v));
}
float PhysicsWorld::AngularVelocityDeg(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->body->GetAngularVelocity() * kRad2Deg : 0.0f;
}
void PhysicsWorld::SetAngularVelocityDeg(BodyId id, float w) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(w)) {
    LogError("physics: non-finite angular velocity ignored");
    return;
  }
  r->body->SetAngularVelocity(w * kDeg2Rad);
}

void PhysicsWorld::AddForce(BodyId id, Vec2 f) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(f)) {
    LogError("physics: non-finite force ignored");
    return;
  }
  r->pendingForce += f;
  if (f.x != 0 || f.y != 0) {
    r->body->SetAwake(true);
    impl_->MarkBusy(id.slot);
  }
}
void PhysicsWorld::AddImpulse(BodyId id, Vec2 j) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(j)) {
    LogError("physics: non-finite impulse ignored");
    return;
  }
  r->body->ApplyLinearImpulseToCenter(impl_->In(j), true);
}
void PhysicsWorld::SetConstantForce(BodyId id, Vec2 f) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(f)) {
    LogError("physics: non-finite force ignored");
    return;
  }
  r->constantForce = f;
  if (f.x != 0 || f.y != 0) {
    r->body->SetAwake(true);
    impl_->MarkBusy(id.slot);
  }
}

void PhysicsWorld::MoveKinematic(BodyId id, Vec2 target, float targetAngleDeg, float dt) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(target) || !Finite(targetAngleDeg)) {
    LogError("physics: non-finite kinematic target ignored");
    return;
  }
  if (r->body->GetType() == b2_staticBody || !(dt > 0) || !Finite(dt)) {
    SetTransform(id, target, targetAngleDeg);
    return;
  }
  b2Vec2 p = r->body->GetPosition();
  b2Vec2 goal = impl_->In(target);
  // Box2D moves nothing farther than b2_maxTranslation per sub-step (0.5 m at scale 4): a
  // move too fast for that would stop short, so it is a teleport (and too fast to push).
  const float perSubStep = (goal - p).Length() / static_cast<float>(settings_.subSteps);
  if (perSubStep > 0.99f * b2_maxTranslation) {
    SetTransform(id, target, targetAngleDeg);
    r->body->SetLinearVelocity(b2Vec2(0, 0));
    r->body->SetAngularVelocity(0);
    return;
  }
  float angle = r->body->GetAngle() * kRad2Deg;
  // Shortest way round, so a pin swinging through 360 does not spin back.
  float turn = WrapAngle(targetAngleDeg - angle);
  r->body->SetLinearVelocity(b2Vec2((goal.x - p.x) / dt, (goal.y - p.y) / dt));
  r->body->SetAngularVelocity(turn * kDeg2Rad / dt);
  r->body->SetAwake(true);
  impl_->Disturb(r->body);
  r->stopAfterStep = true;
  impl_->MarkBusy(id.slot);
}

float PhysicsWorld::GravityScale(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->body->GetGravityScale() : 0.0f;
}
void PhysicsWorld::SetGravityScale(BodyId id, float s) {
  auto* r = impl_->Body(id);
  if (!r || !Finite(s)) return;
  r->body->SetGravityScale(s);
  r->body->SetAwake(true);
}
void PhysicsWorld::SetLinearDamping(BodyId id, float d) {
  auto* r = impl_->Body(id);
  if (r && Finite(d)) r->body->SetLinearDamping(std::max(0.0f, d));
}
void PhysicsWorld::SetAngularDamping(BodyId id, float d) {
  auto* r = impl_->Body(id);
  if (r && Finite(d)) r->body->SetAngularDamping(std::max(0.0f, d));
}
BodyType PhysicsWorld::Type(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? FromB2(r->body->GetType()) : BodyType::Static;
}
void PhysicsWorld::SetType(BodyId id, BodyType t) {
  Impl& m = *impl_;
  auto* r = m.Body(id);
  if (!r || m.Locked("SetType") || r->body->GetType() == ToB2(t)) return;
  // Box2D drops and re-finds all contacts of the body; the touches found again are not enters.
  for (b2ContactEdge* ce = r->body->GetContactList(); ce; ce = ce->next) {
    if (ce->contact->IsTouching()) {
      m.carriedContacts.insert(
          PairKey(Impl::SlotOf(ce->contact->GetFixtureA()), Impl::SlotOf(ce->contact->GetFixtureB())));
    }
  }
  r->body->SetType(ToB2(t));
  m.changed = true;
  r->body->SetAwake(true);
}
bool PhysicsWorld::FixedRotation(BodyId id) const {
  auto* r = impl_->Body(id);
  return r && r->body->IsFixedRotation();
}
void PhysicsWorld::SetFixedRotation(BodyId id, bool f) {
  auto* r = impl_->Body(id);
  if (r && !impl_->Locked("SetFixedRotation")) r->body->SetFixedRotation(f);
}
void PhysicsWorld::SetBullet(BodyId id, bool b) {
  auto* r = impl_->Body(id);
  if (r) r->body->SetBullet(b);
}
bool PhysicsWorld::IsAwake(BodyId id) const {
  auto* r = impl_->Body(id);
  return r && r->body->IsAwake();
}
void PhysicsWorld::SetAwake(BodyId id, bool a) {
  auto* r = impl_->Body(id);
  if (r) r->body->SetAwake(a);
}
bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  auto* r = impl_->Body(id);
  return r && r->body->IsEnabled();
}
void PhysicsWorld::SetBodyEnabled(BodyId id, bool e) {
  auto* r = impl_->Body(id);
  if (!r || impl_->Locked("SetBodyEnabled")) return;
  r->body->SetEnabled(e);
  impl_->changed = true;
}
float PhysicsWorld::Mass(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->body->GetMass() : 0.0f;
}
uint64_t PhysicsWorld::BodyUserKey(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->userKey : 0;
}
std::vector<ColliderId> PhysicsWorld::CollidersOf(BodyId id) const {
  std::vector<ColliderId> out;
  auto* r = impl_->Body(id);
  if (!r) return out;
  for (uint32_t s : r->colliders) out.push_back(impl_->IdOfSlot(s));
  return out;
}


// ---- stepping ----

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  if (m.Locked("Step")) return;
  m.events.clear();
  m.seenThisStep.reset();
  if (!(dt > 0) || !Finite(dt)) {
    m.awake.clear();
    return;
  }
  // Everything asleep and nothing changed: Box2D's step would only walk every body and
  // contact to find that out (twice, once per sub-step). A sleeping level costs one pass.
  if (!m.changed && m.busy.empty() && m.awake.empty() && !m.AnyAwake()) {
    ++m.stepCount;
    m.carriedContacts.clear();
    return;
  }
  m.changed = false;
  m.awake.clear();
  const int n = settings_.subSteps;
  const float h = dt / static_cast<float>(n);
  const float maxSpeed = settings_.maxSpeed * m.scale;
  const float maxSpeed2 = maxSpeed * maxSpeed;
  m.stepping = true;
  for (int s = 0; s < n; ++s) {
    for (uint32_t slot : m.busy) {
      if (!m.bodies.IsLive(slot)) continue;
      auto& r = m.bodies[slot];
      Vec2 f = r.pendingForce + r.constantForce;
      if (f.x != 0 || f.y != 0) r.body->ApplyForceToCenter(m.In(f), true);
    }
    m.world->Step(h, settings_.velocityIterations, settings_.positionIterations);
    if (maxSpeed > 0 && s + 1 < n) {  // the last sub-step's clamp is in Settle's pass
      for (b2Body* b = m.world->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || !b->IsAwake()) continue;
        b2Vec2 v = b->GetLinearVelocity();
        float v2 = v.LengthSquared();
        if (v2 > maxSpeed2) b->SetLinearVelocity((maxSpeed / std::sqrt(v2)) * v);
      }
    }
  }
  m.stepping = false;
  // Keep listed only what still has a constant force.
  size_t kept = 0;
  for (uint32_t slot : m.busy) {
    auto& r = m.bodies[slot];
    if (!m.bodies.IsLive(slot)) {
      r.busy = false;
      continue;
    }
    r.pendingForce = {};
    if (r.stopAfterStep) {
      r.stopAfterStep = false;
      r.body->SetLinearVelocity(b2Vec2(0, 0));
      r.body->SetAngularVelocity(0);
    }
    r.busy = r.constantForce.x != 0 || r.constantForce.y != 0;
    if (r.busy) m.busy[kept++] = slot;
  }
  m.busy.resize(kept);
  m.Settle(dt);
  m.carriedContacts.clear();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const { return impl_->events; }
const std::vector<BodyId>& PhysicsWorld::AwakeBodies() const { return impl_->awake; }

uint64_t PhysicsWorld::StateHash() const {
  const Impl& m = *impl_;
  std::vector<std::pair<uint64_t, const b2Body*>> order;
  order.reserve(m.bodies.LiveCount());
  m.bodies.ForEachLive([&order](uint32_t, const Impl::BodyRec& r) { order.push_back({r.serial, r.body}); });
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  auto mix = [&hash](float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      hash ^= (bits >> (8 * i)) & 0xFF;
      hash *= 1099511628211ull;
    }
  };
  for (const auto& [serial, b] : order) {
    mix(b->GetPosition().x);
    mix(b->GetPosition().y);
    mix(b->GetAngle());
    mix(b->GetLinearVelocity().x);
    mix(b->GetLinearVelocity().y);
    mix(b->GetAngularVelocity());
  }
  return hash;
}

PhysicsWorld& Physics() {
  static PhysicsWorld world;
  return world;
}

}  // namespace pf
