/*
 * Wraps a Box2D world behind ids: bodies and colliders live in slot arrays, and an id is a slot
 * plus a generation, so an id kept after its object dies finds nothing. Impl holds the records and
 * the b2World; the public methods check their input, look up the record and pass the change on.
 * Step runs Box2D in sub-steps, during which BeginContact collects the enter events that Events
 * returns until the next Step or Clear. Creation serials settle ordering, so slot reuse does not
 * disturb it. Creating and destroying are refused while Box2D has the world locked.
 */
#include "platform/physics_world.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/log.h"

namespace pf {
namespace {

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
  // Reached only by a value outside the enum.
  return b2_staticBody;
}
BodyType FromB2(b2BodyType t) {
  switch (t) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    case b2_dynamicBody: return BodyType::Dynamic;
  }
  return BodyType::Static;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount; }

// Reports to the caller when it asked for the text, otherwise to the log, so no rejection is silent.
void Fail(std::string* error, std::string text) {
  if (error) {
    *error = std::move(text);
  } else {
    LogError("physics: " + text);
  }
}

// Order-free key for two collider slots: the smaller goes into the high half, so (7, 3) and (3, 7)
// both give 3 << 32 | 7.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}

enum class ShapeKind { Circle, Polygon, Chain, Edge };

}  // namespace

struct PhysicsWorld::Impl : public b2ContactListener {
  // One body slot. Records are reused and not erased, so `alive` and `generation` together decide
  // whether an id still refers to this one.
  struct BodyRec {
    b2Body* body = nullptr;
    uint32_t generation = 1;
    bool alive = false;
    uint64_t serial = 0;
    uint64_t userKey = 0;
    // Sum of the AddForce calls since the last full step. Step clears it, while constantForce
    // stays until it is set again.
    Vec2 pendingForce;
    Vec2 constantForce;
    bool stopAfterStep = false;  // a MoveKinematic target is reached at the end of this step
    std::vector<uint32_t> colliders;  // creation order
  };
  // Shape and settings are kept here, apart from the fixture, so that a disabled collider can be
  // rebuilt. `radius` and `offset` serve circles; the other kinds use `points`, in the body's
  // local space.
  struct ColliderRec {
    b2Fixture* fixture = nullptr;  // null while disabled
    uint32_t generation = 1;
    bool alive = false;
    uint32_t body = 0;
    uint64_t serial = 0;
    ShapeKind kind = ShapeKind::Circle;
    float radius = 0;
    b2Vec2 offset{0, 0};
    std::vector<b2Vec2> points;
    bool loop = false;
    ColliderDesc desc;
  };

  PhysicsWorld& owner;
  std::unique_ptr<b2World> world;
  std::vector<BodyRec> bodies;
  // Freed slots, used as a stack: the last one pushed is handed out first.
  std::vector<uint32_t> freeBodies;
  std::vector<ColliderRec> colliders;
  std::vector<uint32_t> freeColliders;
  // Shared by bodies and colliders and not reset by Clear, so a lower serial means created
  // earlier.
  uint64_t nextSerial = 1;
  size_t liveBodies = 0;
  std::string layerNames[kLayerCount];
  // Bit b of masks[a] is set when layers a and b collide. The table must stay symmetric.
  uint16_t masks[kLayerCount];
  std::vector<ContactEvent> events;
  // Pair keys already met in this step; Step empties it before the first sub-step.
  std::unordered_set<uint64_t> seenThisStep;
  std::unordered_set<uint64_t> carriedContacts;  // touching pairs kept across a type change
  bool stepping = false;

  // MakeWorld reads owner.settings_, so the owner must have filled it in before it builds Impl.
  explicit Impl(PhysicsWorld& o) : owner(o) {
    for (int i = 0; i < kLayerCount; ++i) {
      layerNames[i] = "Layer" + std::to_string(i);
      masks[i] = kAllLayers;
    }
    layerNames[0] = "Default";
    layerNames[9] = "Water";
    layerNames[11] = "Lava";
    layerNames[12] = "Gas";
    MakeWorld();
  }

  // Clear uses this too: assigning the new world destroys the old one with its bodies and
  // fixtures, so no record may keep a pointer into it. The collision masks live in Impl and
  // outlast the swap.
  void MakeWorld() {
    world = std::make_unique<b2World>(ToB2(owner.settings_.gravity));
    world->SetContactListener(this);
    ApplySettings();
  }

  // Pushes only what Box2D stores itself; sub-steps, iterations and the speed limit are read from
  // settings_ by Step.
  void ApplySettings() {
    world->SetGravity(ToB2(owner.settings_.gravity));
    world->SetAllowSleeping(owner.settings_.allowSleep);
    world->SetContinuousPhysics(owner.settings_.continuous);
  }

  // Null for an invalid, dead or outdated id. The pointer lasts only until `bodies` grows, so do
  // not hold it across CreateBody.
  BodyRec* Body(BodyId id) {
    if (!id.Valid() || id.slot >= bodies.size()) return nullptr;
    BodyRec& r = bodies[id.slot];
    return r.alive && r.generation == id.generation ? &r : nullptr;
  }
  const BodyRec* Body(BodyId id) const { return const_cast<Impl*>(this)->Body(id); }
  // Same rule as Body: adding a collider may move the records.
  ColliderRec* Collider(ColliderId id) {
    if (!id.Valid() || id.slot >= colliders.size()) return nullptr;
    ColliderRec& r = colliders[id.slot];
    return r.alive && r.generation == id.generation ? &r : nullptr;
  }
  const ColliderRec* Collider(ColliderId id) const {
    return const_cast<Impl*>(this)->Collider(id);
  }

  ColliderId IdOfSlot(uint32_t slot) const { return {slot, colliders[slot].generation}; }
  BodyId BodyIdOfSlot(uint32_t slot) const { return {slot, bodies[slot].generation}; }
  // The user data holds slot + 1, so that slot 0 is not confused with Box2D's default of 0.
  static uint32_t SlotOf(b2Fixture* f) {
    return static_cast<uint32_t>(f->GetUserData().pointer - 1);
  }

  // One category bit per layer: layer 9 gives 0x0200. Box2D lets two fixtures collide only if each
  // one's mask holds the other's bit, and group index 0 leaves the decision to the masks. The
  // layer must already be checked, as it indexes `masks`.
  b2Filter FilterFor(int layer) const {
    b2Filter f;
    f.categoryBits = static_cast<uint16_t>(1u << layer);
    f.maskBits = masks[layer];
    f.groupIndex = 0;
    return f;
  }

  // Builds the Box2D fixture from the stored shape; used at creation and when re-enabled.
  void AttachFixture(uint32_t slot) {
    ColliderRec& c = colliders[slot];
    b2Body* body = bodies[c.body].body;
    // CreateFixture copies the shape, so the shapes below may live on the stack.
    b2FixtureDef def;
    def.friction = c.desc.friction;
    def.restitution = c.desc.bounciness;
    def.density = c.desc.density;
    def.isSensor = c.desc.isTrigger;
    def.filter = FilterFor(c.desc.layer);
    def.userData.pointer = uintptr_t{slot} + 1;
    switch (c.kind) {
      case ShapeKind::Circle: {
        b2CircleShape s;
        s.m_radius = c.radius;
        s.m_p = c.offset;
        def.shape = &s;
        c.fixture = body->CreateFixture(&def);
        break;
      }
      case ShapeKind::Polygon: {
        b2PolygonShape s;
        // Set computes a convex hull of the points, which is why AddPolygon makes sure beforehand
        // that the hull keeps them all.
        s.Set(c.points.data(), static_cast<int32>(c.points.size()));
        def.shape = &s;
        c.fixture = body->CreateFixture(&def);
        break;
      }
      case ShapeKind::Edge: {
        b2EdgeShape s;
        // Two-sided, so it blocks from both faces, unlike a chain segment, which Box2D lets
        // collide from one side only.
        s.SetTwoSided(c.points[0], c.points[1]);
        def.shape = &s;
        c.fixture = body->CreateFixture(&def);
        break;
      }
      case ShapeKind::Chain: {
        b2ChainShape s;
        const auto n = static_cast<int32>(c.points.size());
        if (c.loop) {
          s.CreateLoop(c.points.data(), n);
        } else {
          // Ghost vertices continue the end segments straight on.
          b2Vec2 prev = c.points[0] + (c.points[0] - c.points[1]);
          // For points (0,0), (2,0), (3,0) prev is (-2,0) and next is (4,0). Box2D uses them to
          // smooth collisions at the end points.
          b2Vec2 next = c.points[n - 1] + (c.points[n - 1] - c.points[n - 2]);
          s.CreateChain(c.points.data(), n, prev, next);
        }
        def.shape = &s;
        c.fixture = body->CreateFixture(&def);
        break;
      }
    }
  }

  // Destroying the fixture also drops its contacts and takes its mass off the body. Does nothing
  // for a disabled collider.
  void DetachFixture(ColliderRec& c) {
    if (!c.fixture) return;
    bodies[c.body].body->DestroyFixture(c.fixture);
    c.fixture = nullptr;
  }

  bool CheckDesc(const ColliderDesc& d, std::string* error) const {
    if (!ValidLayer(d.layer)) {
      Fail(error, "collider layer " + std::to_string(d.layer) + " is outside 0..15");
      return false;
    }
    // NaN compares false with everything, so `< 0` alone would let it through; the finite test is
    // needed here and below.
    if (!Finite(d.friction) || d.friction < 0) {
      Fail(error, "collider friction must be a number >= 0");
      return false;
    }
    if (!Finite(d.bounciness) || d.bounciness < 0 || d.bounciness > 1) {
      Fail(error, "collider bounciness must be within 0..1");
      return false;
    }
    if (!Finite(d.density) || d.density < 0) {
      Fail(error, "collider density must be a number >= 0");
      return false;
    }
    return true;
  }

  ColliderId NewCollider(BodyId bodyId, ShapeKind kind, const ColliderDesc& desc, float radius,
                         b2Vec2 offset, std::vector<b2Vec2> points, bool loop) {
    uint32_t slot;
    if (!freeColliders.empty()) {
      slot = freeColliders.back();
      freeColliders.pop_back();
    } else {
      slot = static_cast<uint32_t>(colliders.size());
      colliders.emplace_back();
    }
    // Taken after the possible emplace_back, which can move the records.
    ColliderRec& c = colliders[slot];
    c.alive = true;
    c.body = bodyId.slot;
    c.serial = nextSerial++;
    c.kind = kind;
    c.radius = radius;
    c.offset = offset;
    c.points = std::move(points);
    c.loop = loop;
    c.desc = desc;
    c.fixture = nullptr;
    // Appending keeps the body's list in creation order, which CollidersOf passes on.
    bodies[bodyId.slot].colliders.push_back(slot);
    // A disabled collider gets a record and an id, but no fixture until SetColliderEnabled.
    if (desc.enabled) AttachFixture(slot);
    return {slot, c.generation};
  }

  // Frees the record only. The fixture must already be destroyed or be about to go with its body,
  // as in DestroyBody, and the body's list is the caller's to update.
  void FreeCollider(uint32_t slot) {
    ColliderRec& c = colliders[slot];
    c.alive = false;
    c.fixture = nullptr;
    c.points.clear();
    // The new generation makes old ids fail the lookup. On overflow it skips 0, so no record
    // carries generation 0.
    if (++c.generation == 0) c.generation = 1;
    freeColliders.push_back(slot);
  }

  // Fixtures hold a copy of their layer's mask, so a mask change must be pushed to those on both
  // layers. SetFilterData also makes Box2D check existing contacts again and look for new pairs in
  // the next step.
  void Refilter(int layerA, int layerB) {
    for (ColliderRec& c : colliders) {
      if (!c.alive || !c.fixture) continue;
      if (c.desc.layer == layerA || c.desc.layer == layerB) c.fixture->SetFilterData(FilterFor(c.desc.layer));
    }
  }

  // Box2D must not create or destroy things while it steps, for instance from a contact callback.
  // Callers return early when this is true.
  bool Locked(const char* what) const {
    if (world->IsLocked()) {
      LogError(std::string("physics: ") + what + " called during a step; ignored");
      return true;
    }
    return false;
  }

  // ---- contact recording (the world is locked here: record only) ----
  void BeginContact(b2Contact* contact) override {
    if (!stepping) return;
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    uint32_t sa = SlotOf(fa), sb = SlotOf(fb);
    uint64_t key = PairKey(sa, sb);
    // SetType stored this pair because it was touching before the change, so meeting it again is
    // no enter. Erasing uses the entry up.
    if (!carriedContacts.empty() && carriedContacts.erase(key)) return;
    // Sub-steps may end and restart the same touch within one step: one enter per step.
    if (!seenThisStep.insert(key).second) return;

    const ColliderRec& ca = colliders[sa];
    const ColliderRec& cb = colliders[sb];
    ContactEvent e;
    bool sensor = fa->IsSensor() || fb->IsSensor();
    bool swap;
    if (sensor) {
      e.kind = ContactKind::TriggerEnter;
      if (fa->IsSensor() != fb->IsSensor()) {
        // With exactly one trigger, the trigger becomes side `a`. For two triggers or two solids
        // the older collider comes first, so the sides do not depend on how Box2D arranged the
        // pair.
        swap = fb->IsSensor();
      } else {
        swap = cb.serial < ca.serial;
      }
      b2AABB A = fa->GetAABB(contact->GetChildIndexA());
      b2AABB B = fb->GetAABB(contact->GetChildIndexB());
      // Sensor contacts carry no contact points, so the middle of the overlap of both bounding
      // boxes is used. Boxes spanning x 0..4 and 3..6 overlap in 3..4 and give 3.5.
      b2Vec2 lo = b2Max(A.lowerBound, B.lowerBound);
      b2Vec2 hi = b2Min(A.upperBound, B.upperBound);
      e.point = FromB2(0.5f * (lo + hi));
    } else {
      e.kind = ContactKind::Collision;
      swap = cb.serial < ca.serial;
      b2WorldManifold wm;
      contact->GetWorldManifold(&wm);
      int n = contact->GetManifold()->pointCount;
      b2Vec2 p(0, 0);
      // Averages the manifold's points: touches at x 1 and 3 give 2. With no points the sum stays
      // at the origin and the division is skipped.
      for (int i = 0; i < n; ++i) p += wm.points[i];
      if (n > 0) p *= 1.0f / static_cast<float>(n);
      e.point = FromB2(p);
      // Box2D's normal points from fixture A to fixture B; negating it after a swap keeps it
      // pointing from e.a to e.b.
      e.normal = FromB2(swap ? -wm.normal : wm.normal);
    }
    uint32_t first = swap ? sb : sa, second = swap ? sa : sb;
    e.a = IdOfSlot(first);
    e.b = IdOfSlot(second);
    e.bodyA = BodyIdOfSlot(colliders[first].body);
    e.bodyB = BodyIdOfSlot(colliders[second].body);
    events.push_back(e);
  }

  // Collects slots in tree order, then sorts them by serial so that the order of results is
  // repeatable. `inside` runs only on fixtures that pass the layer and trigger filters.
  template <typename Pred>
  std::vector<ColliderId> Query(const b2AABB& box, uint16_t layerMask, bool includeTriggers,
                                Pred&& inside) const {
    struct Cb : b2QueryCallback {
      std::vector<uint32_t> slots;
      const Impl* self;
      uint16_t mask;
      bool triggers;
      Pred* pred;
      bool ReportFixture(b2Fixture* f) override {
        uint32_t slot = SlotOf(f);
        const ColliderRec& c = self->colliders[slot];
        // True tells Box2D to go on searching, so a filtered fixture is merely passed over.
        if (!((1u << c.desc.layer) & mask)) return true;
        if (!triggers && f->IsSensor()) return true;
        if ((*pred)(f)) slots.push_back(slot);
        return true;
      }
    } cb;
    cb.self = this;
    cb.mask = layerMask;
    cb.triggers = includeTriggers;
    cb.pred = &inside;
    world->QueryAABB(&cb, box);
    std::sort(cb.slots.begin(), cb.slots.end(),
              [this](uint32_t a, uint32_t b) { return colliders[a].serial < colliders[b].serial; });
    std::vector<ColliderId> out;
    out.reserve(cb.slots.size());
    for (uint32_t s : cb.slots) out.push_back(IdOfSlot(s));
    return out;
  }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(const PhysicsSettings& settings) : settings_(settings) {
  // Step divides by the sub-step count, so it must be at least 1.
  if (settings_.subSteps < 1) settings_.subSteps = 1;
  impl_ = std::make_unique<Impl>(*this);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::SetSettings(const PhysicsSettings& settings) {
  settings_ = settings;
  if (settings_.subSteps < 1) settings_.subSteps = 1;
  // Out-of-range values are raised to the nearest usable one rather than refused; zero position
  // iterations are allowed.
  if (settings_.velocityIterations < 1) settings_.velocityIterations = 1;
  if (settings_.positionIterations < 0) settings_.positionIterations = 0;
  // 0 switches the speed limit off in Step, so an unusable value means no limit.
  if (!Finite(settings_.maxSpeed) || settings_.maxSpeed < 0) settings_.maxSpeed = 0;
  if (!Finite(settings_.gravity)) settings_.gravity = {0, -9.81f};
  impl_->ApplySettings();
}

void PhysicsWorld::SetGravity(Vec2 g) {
  // Keeps the current gravity, whereas SetSettings falls back to (0, -9.81).
  if (!Finite(g)) {
    LogError("physics: non-finite gravity ignored");
    return;
  }
  settings_.gravity = g;
  impl_->world->SetGravity(ToB2(g));
}

void PhysicsWorld::Clear() {
  if (impl_->Locked("Clear")) return;
  Impl& m = *impl_;
  m.freeBodies.clear();
  m.freeColliders.clear();
  // Keep the generations so ids from before the clear stay dead; refill the free lists so
  // slots are reused lowest first, as in a fresh world.
  for (size_t i = m.bodies.size(); i-- > 0;) {
    auto& b = m.bodies[i];
    // Only live records move on a generation here; freed ones already did when they were
    // destroyed.
    if (b.alive && ++b.generation == 0) b.generation = 1;
    b.alive = false;
    b.body = nullptr;
    b.colliders.clear();
    // With three slots this pushes 2, 1, 0, which leaves slot 0 at the back, where CreateBody
    // takes from.
    m.freeBodies.push_back(static_cast<uint32_t>(i));
  }
  for (size_t i = m.colliders.size(); i-- > 0;) {
    auto& c = m.colliders[i];
    if (c.alive && ++c.generation == 0) c.generation = 1;
    c.alive = false;
    c.fixture = nullptr;
    c.points.clear();
    m.freeColliders.push_back(static_cast<uint32_t>(i));
  }
  m.liveBodies = 0;
  // Layer names, collision masks and nextSerial are left as they are.
  m.events.clear();
  m.carriedContacts.clear();
  m.MakeWorld();
}

// ---- bodies ----

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc, std::string* error) {
  Impl& m = *impl_;
  if (m.Locked("CreateBody")) return {};
  // The checks come before a slot is taken, so a refused call leaves the arrays as they were.
  if (!Finite(desc.position) || !Finite(desc.angleDeg) || !Finite(desc.gravityScale) ||
      !Finite(desc.linearDamping) || !Finite(desc.angularDamping)) {
    Fail(error, "body position, angle, gravity scale and damping must be finite numbers");
    return {};
  }
  uint32_t slot;
  if (!m.freeBodies.empty()) {
    slot = m.freeBodies.back();
    m.freeBodies.pop_back();
  } else {
    slot = static_cast<uint32_t>(m.bodies.size());
    m.bodies.emplace_back();
  }
  Impl::BodyRec& r = m.bodies[slot];
  b2BodyDef def;
  def.type = ToB2(desc.type);
  def.position = ToB2(desc.position);
  def.angle = desc.angleDeg * kDeg2Rad;
  def.gravityScale = desc.gravityScale;
  // Negative damping would speed the body up, so it is raised to 0.
  def.linearDamping = std::max(0.0f, desc.linearDamping);
  def.angularDamping = std::max(0.0f, desc.angularDamping);
  def.fixedRotation = desc.fixedRotation;
  def.bullet = desc.bullet;
  def.enabled = desc.enabled;
  def.userData.pointer = uintptr_t{slot} + 1;
  r.body = m.world->CreateBody(&def);
  r.alive = true;
  r.serial = m.nextSerial++;
  r.userKey = desc.userKey;
  // A reused slot still holds its former body's values, so they are reset here; a field added to
  // BodyRec needs the same.
  r.pendingForce = {};
  r.constantForce = {};
  r.stopAfterStep = false;
  r.colliders.clear();
  ++m.liveBodies;
  return {slot, r.generation};
}

bool PhysicsWorld::DestroyBody(BodyId id) {
  Impl& m = *impl_;
  Impl::BodyRec* r = m.Body(id);
  if (!r || m.Locked("DestroyBody")) return false;
  for (uint32_t c : r->colliders) m.FreeCollider(c);  // b2 frees the fixtures with the body
  r->colliders.clear();
  m.world->DestroyBody(r->body);
  r->body = nullptr;
  r->alive = false;
  if (++r->generation == 0) r->generation = 1;
  m.freeBodies.push_back(id.slot);
  --m.liveBodies;
  return true;
}

bool PhysicsWorld::IsAlive(BodyId id) const { return impl_->Body(id) != nullptr; }
size_t PhysicsWorld::BodyCount() const { return impl_->liveBodies; }

// The getters answer a dead id with a neutral value instead of failing.
Vec2 PhysicsWorld::Position(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? FromB2(r->body->GetPosition()) : Vec2{};
}
float PhysicsWorld::AngleDeg(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->body->GetAngle() * kRad2Deg : 0.0f;
}
void PhysicsWorld::SetPosition(BodyId id, Vec2 p) {
  auto* r = impl_->Body(id);
  // Goes through SetTransform, which checks the lock and wakes the bodies in contact.
  if (r) SetTransform(id, p, r->body->GetAngle() * kRad2Deg);
}
void PhysicsWorld::SetAngle(BodyId id, float a) {
  auto* r = impl_->Body(id);
  if (r) SetTransform(id, FromB2(r->body->GetPosition()), a);
}
void PhysicsWorld::SetTransform(BodyId id, Vec2 p, float a) {
  auto* r = impl_->Body(id);
  if (!r || impl_->Locked("SetTransform")) return;
  if (!Finite(p) || !Finite(a)) {
    LogError("physics: non-finite body transform ignored");
    return;
  }
  // Box2D does not wake what rests on a static (or resting kinematic) body that is
  // moved by hand: a pin pulled out from under sleeping drops would leave them hanging.
  for (b2ContactEdge* ce = r->body->GetContactList(); ce; ce = ce->next)
    if (ce->other) ce->other->SetAwake(true);
  r->body->SetTransform(ToB2(p), a * kDeg2Rad);
  r->body->SetAwake(true);
  for (b2ContactEdge* ce = r->body->GetContactList(); ce; ce = ce->next)
    if (ce->other) ce->other->SetAwake(true);
}

Vec2 PhysicsWorld::Velocity(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? FromB2(r->body->GetLinearVelocity()) : Vec2{};
}
void PhysicsWorld::SetVelocity(BodyId id, Vec2 v) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(v)) {
    LogError("physics: non-finite velocity ignored");
    return;
  }
  r->body->SetLinearVelocity(ToB2(v));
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

// The force is held in the record and applied by Step in each sub-step. Calls add up: two of (1,
// 0) before a step act as (2, 0).
void PhysicsWorld::AddForce(BodyId id, Vec2 f) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(f)) {
    LogError("physics: non-finite force ignored");
    return;
  }
  r->pendingForce += f;
  // A zero force must not wake a resting body.
  if (f.x != 0 || f.y != 0) r->body->SetAwake(true);
}
void PhysicsWorld::AddImpulse(BodyId id, Vec2 j) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(j)) {
    LogError("physics: non-finite impulse ignored");
    return;
  }
  // Unlike a force, an impulse changes the velocity at once; `true` wakes the body first.
  r->body->ApplyLinearImpulseToCenter(ToB2(j), true);
}
void PhysicsWorld::SetConstantForce(BodyId id, Vec2 f) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(f)) {
    LogError("physics: non-finite force ignored");
    return;
  }
  // Replaces the former value and acts in each step from now on; (0, 0) ends it.
  r->constantForce = f;
  if (f.x != 0 || f.y != 0) r->body->SetAwake(true);
}
Vec2 PhysicsWorld::ConstantForce(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->constantForce : Vec2{};
}

void PhysicsWorld::MoveKinematic(BodyId id, Vec2 target, float targetAngleDeg, float dt) {
  auto* r = impl_->Body(id);
  if (!r) return;
  if (!Finite(target) || !Finite(targetAngleDeg)) {
    LogError("physics: non-finite kinematic target ignored");
    return;
  }
  // `!(dt > 0)` also catches NaN. Without a usable time there is no speed to compute, and a static
  // body cannot have one, so these cases move the body at once.
  if (r->body->GetType() == b2_staticBody || !(dt > 0) || !Finite(dt)) {
    SetTransform(id, target, targetAngleDeg);
    return;
  }
  b2Vec2 p = r->body->GetPosition();
  // Box2D's angle is not wrapped and can pass 360. At 370 with target 15 the plain difference is
  // -355, while the short way round is 5.
  float angle = r->body->GetAngle() * kRad2Deg;
  // Shortest way round, so a pin swinging through 360 does not spin back.
  float turn = WrapAngle(targetAngleDeg - angle);
  r->body->SetLinearVelocity(b2Vec2((target.x - p.x) / dt, (target.y - p.y) / dt));
  r->body->SetAngularVelocity(turn * kDeg2Rad / dt);
  r->body->SetAwake(true);
  r->stopAfterStep = true;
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
BodyType PhysicsWorld::Type(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? FromB2(r->body->GetType()) : BodyType::Static;
}
void PhysicsWorld::SetType(BodyId id, BodyType t) {
  Impl& m = *impl_;
  auto* r = m.Body(id);
  // An unchanged type returns early, which spares the body's contacts from being rebuilt.
  if (!r || m.Locked("SetType") || r->body->GetType() == ToB2(t)) return;
  // Box2D drops and re-finds all contacts of the body; the touches found again are not enters.
  for (b2ContactEdge* ce = r->body->GetContactList(); ce; ce = ce->next) {
    if (ce->contact->IsTouching()) {
      // Must be read before SetType on the Box2D body, which destroys these contacts. Step drops
      // leftovers, so a pair that is not found again in the next full step is not held back later.
      m.carriedContacts.insert(
          PairKey(Impl::SlotOf(ce->contact->GetFixtureA()), Impl::SlotOf(ce->contact->GetFixtureB())));
    }
  }
  r->body->SetType(ToB2(t));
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
  // Putting a body to sleep makes Box2D zero its velocity and forces.
  if (r) r->body->SetAwake(a);
}
bool PhysicsWorld::IsBodyEnabled(BodyId id) const {
  auto* r = impl_->Body(id);
  return r && r->body->IsEnabled();
}
void PhysicsWorld::SetBodyEnabled(BodyId id, bool e) {
  auto* r = impl_->Body(id);
  // A disabled body takes no part in simulation, collision or queries, but its record, ids and
  // colliders stay.
  if (r && !impl_->Locked("SetBodyEnabled")) r->body->SetEnabled(e);
}
float PhysicsWorld::Mass(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->body->GetMass() : 0.0f;
}
uint64_t PhysicsWorld::BodyUserKey(BodyId id) const {
  auto* r = impl_->Body(id);
  return r ? r->userKey : 0;
}
void PhysicsWorld::SetBodyUserKey(BodyId id, uint64_t key) {
  auto* r = impl_->Body(id);
  if (r) r->userKey = key;
}
std::vector<ColliderId> PhysicsWorld::CollidersOf(BodyId id) const {
  std::vector<ColliderId> out;
  auto* r = impl_->Body(id);
  if (!r) return out;
  for (uint32_t s : r->colliders) out.push_back(impl_->IdOfSlot(s));
  return out;
}

// ---- colliders ----

ColliderId PhysicsWorld::AddCircle(BodyId body, float radius, Vec2 offset, const ColliderDesc& desc,
                                   std::string* error) {
  Impl& m = *impl_;
  if (!m.Body(body)) {
    Fail(error, "circle collider on a missing body");
    return {};
  }
  if (m.Locked("AddCircle") || !m.CheckDesc(desc, error)) return {};
  if (!Finite(radius) || radius <= 0) {
    Fail(error, "circle radius must be a number above 0");
    return {};
  }
  if (!Finite(offset)) {
    Fail(error, "circle offset must be finite");
    return {};
  }
  return m.NewCollider(body, ShapeKind::Circle, desc, radius, ToB2(offset), {}, false);
}

ColliderId PhysicsWorld::AddBox(BodyId body, Vec2 halfSize, Vec2 offset, float angleDeg,
                                const ColliderDesc& desc, std::string* error) {
  Impl& m = *impl_;
  if (!m.Body(body)) {
    Fail(error, "box collider on a missing body");
    return {};
  }
  if (m.Locked("AddBox") || !m.CheckDesc(desc, error)) return {};
  if (!Finite(halfSize) || !Finite(offset) || !Finite(angleDeg)) {
    Fail(error, "box size, offset and angle must be finite");
    return {};
  }
  // b2_linearSlop is 0.005, the length Box2D treats as its collision tolerance, so smaller boxes
  // are refused.
  if (halfSize.x < b2_linearSlop || halfSize.y < b2_linearSlop) {
    Fail(error, "box half size must be at least 0.005 on both axes");
    return {};
  }
  b2PolygonShape s;
  s.SetAsBox(halfSize.x, halfSize.y, ToB2(offset), angleDeg * kDeg2Rad);
  // SetAsBox has already applied offset and angle to the corners, so the box is stored as a plain
  // polygon with zero offset and AttachFixture needs no case for boxes.
  std::vector<b2Vec2> pts(s.m_vertices, s.m_vertices + s.m_count);
  return m.NewCollider(body, ShapeKind::Polygon, desc, 0, {0, 0}, std::move(pts), false);
}

// Accepts 3 to 8 points in either winding and stores them counter-clockwise, without points on
// straight edges. The outline is checked here because b2PolygonShape::Set takes a hull and would
// quietly change a concave outline instead of refusing it.
ColliderId PhysicsWorld::AddPolygon(BodyId body, std::span<const Vec2> points,
                                    const ColliderDesc& desc, std::string* error) {
  Impl& m = *impl_;
  if (!m.Body(body)) {
    Fail(error, "polygon collider on a missing body");
    return {};
  }
  if (m.Locked("AddPolygon") || !m.CheckDesc(desc, error)) return {};
  const size_t n = points.size();
  if (n < 3 || n > static_cast<size_t>(b2_maxPolygonVertices)) {
    Fail(error, "polygon needs 3 to 8 points, got " + std::to_string(n));
    return {};
  }
  for (Vec2 p : points) {
    if (!Finite(p)) {
      Fail(error, "polygon point is not a finite number");
      return {};
    }
  }
  auto cross = [](b2Vec2 a, b2Vec2 b) { return a.x * b.y - a.y * b.x; };
  std::vector<b2Vec2> pts;
  for (Vec2 p : points) pts.push_back(ToB2(p));
  double area2 = 0;
  // Shoelace sum: twice the signed area, positive when counter-clockwise. The unit square gives 2.
  for (size_t i = 0; i < n; ++i) area2 += cross(pts[i], pts[(i + 1) % n]);
  if (area2 < 0) {
    std::reverse(pts.begin(), pts.end());
    area2 = -area2;
  }
  // The smallest area allowed is that of a square with side 0.005, which is 0.000025.
  if (area2 * 0.5 < double{b2_linearSlop} * b2_linearSlop) {
    Fail(error, "polygon has no area (points coincide or lie on a line)");
    return {};
  }
  // Strictly convex turns only; points on a straight edge are dropped, as the hull would.
  float size = 0;
  for (const b2Vec2& p : pts) size = std::max(size, std::max(std::fabs(p.x), std::fabs(p.y)));
  // Rounding error in a cross product grows with the square of the coordinates, and so does the
  // tolerance: 1e-6 up to size 1, 1e-4 at size 10.
  const float eps = 1e-6f * std::max(1.0f, size * size);
  std::vector<b2Vec2> kept;
  for (size_t i = 0; i < n; ++i) {
    b2Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
    // A quarter of the slop squared is the square of 0.0025, so no root is needed. Box2D's hull
    // merges points that close, which would change the shape.
    if (b2DistanceSquared(cur, next) < 0.25f * b2_linearSlop * b2_linearSlop) {
      Fail(error, "polygon has two points closer than 0.0025");
      return {};
    }
    // Positive for a left turn at `cur`. In a square with an extra point halfway along one side,
    // that point gives 0 and is dropped, while the four corners are kept.
    float c = cross(cur - prev, next - cur);
    if (c < -eps) {
      Fail(error, "polygon is not convex");
      return {};
    }
    if (c > eps) kept.push_back(cur);
  }
  // Turning the same way at every corner still allows a star that winds twice round.
  double turning = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    b2Vec2 e1 = kept[i] - kept[(i + kept.size() - 1) % kept.size()];
    b2Vec2 e2 = kept[(i + 1) % kept.size()] - kept[i];
    // atan2 gives the signed turn at each corner, and one trip round adds up to 2 pi: a square
    // turns four times by 90 degrees. A five-pointed star turns five times by 144 degrees, 720 in
    // all, and is refused below.
    turning += std::atan2(double{cross(e1, e2)}, double{b2Dot(e1, e2)});
  }
  if (kept.size() < 3 || std::fabs(turning - 2 * 3.14159265358979) > 1e-3) {
    Fail(error, "polygon is not convex");
    return {};
  }
  b2PolygonShape check;
  check.Set(kept.data(), static_cast<int32>(kept.size()));
  // A lower count means the hull merged or dropped points. AttachFixture runs Set on the same
  // points, so the collider would then differ from the outline asked for.
  if (check.m_count != static_cast<int32>(kept.size())) {
    Fail(error, "polygon is degenerate");
    return {};
  }
  return m.NewCollider(body, ShapeKind::Polygon, desc, 0, {0, 0}, std::move(kept), false);
}

ColliderId PhysicsWorld::AddChain(BodyId body, std::span<const Vec2> points, bool loop,
                                  const ColliderDesc& desc, std::string* error) {
  Impl& m = *impl_;
  if (!m.Body(body)) {
    Fail(error, "chain collider on a missing body");
    return {};
  }
  if (m.Locked("AddChain") || !m.CheckDesc(desc, error)) return {};
  const size_t n = points.size();
  if (n < (loop ? 3u : 2u)) {
    Fail(error, loop ? "chain loop needs at least 3 points" : "chain needs at least 2 points");
    return {};
  }
  std::vector<b2Vec2> pts;
  for (Vec2 p : points) {
    if (!Finite(p)) {
      Fail(error, "chain point is not a finite number");
      return {};
    }
    pts.push_back(ToB2(p));
  }
  // A loop has a closing segment as well: 4 points make 4 segments, or 3 when open. Repeating the
  // first point at the end of a loop is therefore refused as a segment of length zero.
  const size_t segments = loop ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    // Box2D asserts that neighbouring chain points lie farther apart than the slop, so equality is
    // refused too.
    if (b2DistanceSquared(pts[i], pts[(i + 1) % n]) <= b2_linearSlop * b2_linearSlop) {
      Fail(error, "chain has neighbouring points closer than 0.005");
      return {};
    }
  }
  return m.NewCollider(body, ShapeKind::Chain, desc, 0, {0, 0}, std::move(pts), loop);
}

ColliderId PhysicsWorld::AddEdge(BodyId body, Vec2 a, Vec2 b, const ColliderDesc& desc,
                                 std::string* error) {
  Impl& m = *impl_;
  if (!m.Body(body)) {
    Fail(error, "edge collider on a missing body");
    return {};
  }
  if (m.Locked("AddEdge") || !m.CheckDesc(desc, error)) return {};
  if (!Finite(a) || !Finite(b)) {
    Fail(error, "edge point is not a finite number");
    return {};
  }
  if (Vec2::Distance(a, b) <= b2_linearSlop) {
    Fail(error, "edge is shorter than 0.005");
    return {};
  }
  return m.NewCollider(body, ShapeKind::Edge, desc, 0, {0, 0}, {ToB2(a), ToB2(b)}, false);
}

bool PhysicsWorld::DestroyCollider(ColliderId id) {
  Impl& m = *impl_;
  auto* c = m.Collider(id);
  if (!c || m.Locked("DestroyCollider")) return false;
  // Must come before FreeCollider, which only forgets the fixture pointer and would leave the
  // fixture in the world.
  m.DetachFixture(*c);
  auto& list = m.bodies[c->body].colliders;
  // erase keeps the remaining colliders in creation order. The slot is in the list because
  // NewCollider put it there.
  list.erase(std::find(list.begin(), list.end(), id.slot));
  m.FreeCollider(id.slot);
  return true;
}

bool PhysicsWorld::IsAlive(ColliderId id) const { return impl_->Collider(id) != nullptr; }

BodyId PhysicsWorld::BodyOf(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c ? impl_->BodyIdOfSlot(c->body) : BodyId{};
}
uint64_t PhysicsWorld::ColliderUserKey(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c ? c->desc.userKey : 0;
}
void PhysicsWorld::SetColliderUserKey(ColliderId id, uint64_t key) {
  auto* c = impl_->Collider(id);
  if (c) c->desc.userKey = key;
}
bool PhysicsWorld::IsColliderEnabled(ColliderId id) const {
  auto* c = impl_->Collider(id);
  // The collider's own switch; its body may still be disabled.
  return c && c->desc.enabled;
}
void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  Impl& m = *impl_;
  auto* c = m.Collider(id);
  // An unchanged value must return early: attaching twice would overwrite the pointer to the first
  // fixture and leave it in the world.
  if (!c || c->desc.enabled == enabled || m.Locked("SetColliderEnabled")) return;
  c->desc.enabled = enabled;
  if (enabled) {
    // The new fixture is built from `desc`, so settings changed while the collider was disabled
    // take effect now.
    m.AttachFixture(id.slot);
  } else {
    m.DetachFixture(*c);
  }
}
bool PhysicsWorld::IsTrigger(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c && c->desc.isTrigger;
}
void PhysicsWorld::SetTrigger(ColliderId id, bool trigger) {
  auto* c = impl_->Collider(id);
  if (!c) return;
  c->desc.isTrigger = trigger;
  if (c->fixture) c->fixture->SetSensor(trigger);
}
void PhysicsWorld::SetFriction(ColliderId id, float friction) {
  auto* c = impl_->Collider(id);
  if (!c || !Finite(friction) || friction < 0) return;
  c->desc.friction = friction;
  if (c->fixture) c->fixture->SetFriction(friction);
}
void PhysicsWorld::SetBounciness(ColliderId id, float b) {
  auto* c = impl_->Collider(id);
  if (!c || !Finite(b) || b < 0 || b > 1) return;
  c->desc.bounciness = b;
  if (c->fixture) c->fixture->SetRestitution(b);
}
void PhysicsWorld::SetDensity(ColliderId id, float d) {
  auto* c = impl_->Collider(id);
  if (!c || !Finite(d) || d < 0 || impl_->Locked("SetDensity")) return;
  c->desc.density = d;
  if (c->fixture) {
    c->fixture->SetDensity(d);
    // Setting a fixture's density does not change the mass of its body; Box2D recomputes that only
    // here.
    impl_->bodies[c->body].body->ResetMassData();
  }
}
int PhysicsWorld::Layer(ColliderId id) const {
  auto* c = impl_->Collider(id);
  return c ? c->desc.layer : -1;
}
bool PhysicsWorld::SetLayer(ColliderId id, int layer) {
  auto* c = impl_->Collider(id);
  if (!c || !ValidLayer(layer)) return false;
  if (c->desc.layer == layer) return true;
  c->desc.layer = layer;
  if (c->fixture) c->fixture->SetFilterData(impl_->FilterFor(layer));
  return true;
}
// Reaches the colliders the body has now; one added later takes the layer from its own
// description.
bool PhysicsWorld::SetBodyLayer(BodyId id, int layer) {
  auto* r = impl_->Body(id);
  if (!r || !ValidLayer(layer)) return false;
  for (uint32_t s : r->colliders) SetLayer(impl_->IdOfSlot(s), layer);
  return true;
}

// ---- layers ----

void PhysicsWorld::SetLayerName(int layer, std::string name) {
  if (ValidLayer(layer)) impl_->layerNames[layer] = std::move(name);
}
std::string PhysicsWorld::LayerName(int layer) const {
  return ValidLayer(layer) ? impl_->layerNames[layer] : std::string();
}
int PhysicsWorld::LayerByName(std::string_view name) const {
  // An empty name finds nothing, even if a layer was given an empty name. Among equal names the
  // lowest layer wins.
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i) {
    if (impl_->layerNames[i] == name) return i;
  }
  return -1;
}
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  Impl& m = *impl_;
  if (!ValidLayer(a) || !ValidLayer(b)) {
    LogError("physics: IgnoreLayerCollision with a layer outside 0..15");
    return;
  }
  if (GetIgnoreLayerCollision(a, b) == ignore) return;
  // Both directions are written to keep the table symmetric. Ignoring 1 and 9 clears bit 9 in
  // masks[1] and bit 1 in masks[9], so GetIgnoreLayerCollision needs to read only one side.
  auto set = [&](int row, int col) {
    if (ignore) {
      m.masks[row] = static_cast<uint16_t>(m.masks[row] & ~(1u << col));
    } else {
      m.masks[row] = static_cast<uint16_t>(m.masks[row] | (1u << col));
    }
  };
  set(a, b);
  set(b, a);
  m.Refilter(a, b);
}
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return (impl_->masks[a] & (1u << b)) == 0;
}
uint16_t PhysicsWorld::CollisionMask(int layer) const {
  return ValidLayer(layer) ? impl_->masks[layer] : uint16_t{0};
}
void PhysicsWorld::ResetLayerCollisions() {
  Impl& m = *impl_;
  bool changed = false;
  for (auto& mask : m.masks) {
    changed |= mask != kAllLayers;
    mask = kAllLayers;
  }
  // Setting filter data makes Box2D go through each fixture's contacts again, so that is skipped
  // when no mask changed.
  if (!changed) return;
  for (auto& c : m.colliders) {
    if (c.alive && c.fixture) c.fixture->SetFilterData(m.FilterFor(c.desc.layer));
  }
}

// ---- queries ----

std::vector<ColliderId> PhysicsWorld::OverlapPoint(Vec2 point, uint16_t layerMask,
                                                   bool includeTriggers) const {
  if (!Finite(point)) return {};
  b2Vec2 p = ToB2(point);
  b2AABB box;
  // The margin only gives the tree a box to search; TestPoint decides. It is false for edges and
  // chains, which have no inside.
  box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
  return impl_->Query(box, layerMask, includeTriggers,
                      [p](b2Fixture* f) { return f->TestPoint(p); });
}

ColliderId PhysicsWorld::FirstAtPoint(Vec2 point, uint16_t layerMask) const {
  auto hits = OverlapPoint(point, layerMask, true);
  return hits.empty() ? ColliderId{} : hits.front();
}

std::vector<ColliderId> PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint16_t layerMask,
                                                    bool includeTriggers) const {
  if (!Finite(center) || !Finite(radius) || radius <= 0) return {};
  b2CircleShape circle;
  circle.m_radius = radius;
  circle.m_p = ToB2(center);
  // The circle's centre is already in world space, so its transform is the identity.
  b2Transform identity;
  identity.SetIdentity();
  b2AABB box;
  box.lowerBound = circle.m_p - b2Vec2(radius, radius);
  box.upperBound = circle.m_p + b2Vec2(radius, radius);
  return impl_->Query(box, layerMask, includeTriggers, [&](b2Fixture* f) {
    const b2Shape* shape = f->GetShape();
    // A chain has one child per segment, and one overlapping segment is enough.
    for (int32 i = 0; i < shape->GetChildCount(); ++i) {
      if (b2TestOverlap(&circle, 0, shape, i, identity, f->GetBody()->GetTransform())) return true;
    }
    return false;
  });
}

std::vector<RayHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float distance,
                                          uint16_t layerMask, bool includeTriggers) const {
  std::vector<RayHit> out;
  if (!Finite(origin) || !Finite(direction) || !Finite(distance)) return out;
  Vec2 dir = direction.Normalized();
  // Box2D cannot cast a ray without length, so such a call asks what lies at the origin instead.
  if (distance <= 0 || (dir.x == 0 && dir.y == 0)) {
    for (ColliderId c : OverlapPoint(origin, layerMask, includeTriggers)) {
      out.push_back({c, origin, {}, 0.0f});
    }
    return out;
  }
  struct Cb : b2RayCastCallback {
    const PhysicsWorld::Impl* self;
    uint16_t mask;
    bool triggers;
    float length;
    std::vector<std::pair<uint32_t, RayHit>> hits;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
      uint32_t slot = PhysicsWorld::Impl::SlotOf(f);
      // -1 tells Box2D to ignore this fixture and go on. The 1 returned for a hit leaves the ray
      // at full length, so colliders behind it are found too.
      if (!((1u << self->colliders[slot].desc.layer) & mask)) return -1;
      if (!triggers && f->IsSensor()) return -1;
      // Box2D reports the hit as a fraction of the ray: 0.25 with length 8 is distance 2.
      RayHit h{self->IdOfSlot(slot), FromB2(p), FromB2(n), fraction * length};
      // A chain reports once per segment: keep the nearest hit of each collider.
      for (auto& e : hits) {
        if (e.first == slot) {
          if (h.distance < e.second.distance) e.second = h;
          return 1;
        }
      }
      hits.push_back({slot, h});
      return 1;
    }
  } cb;
  cb.self = impl_.get();
  cb.mask = layerMask;
  cb.triggers = includeTriggers;
  cb.length = distance;
  impl_->world->RayCast(&cb, ToB2(origin), ToB2(origin + dir * distance));
  const auto& cols = impl_->colliders;
  // Box2D reports hits in tree order, so they are sorted by distance; the serial settles ties and
  // keeps the order repeatable.
  std::sort(cb.hits.begin(), cb.hits.end(), [&](const auto& a, const auto& b) {
    if (a.second.distance != b.second.distance) return a.second.distance < b.second.distance;
    return cols[a.first].serial < cols[b.first].serial;
  });
  for (auto& h : cb.hits) out.push_back(h.second);
  return out;
}

// ---- stepping ----

void PhysicsWorld::Step(float dt) {
  Impl& m = *impl_;
  if (m.Locked("Step")) return;
  // Past the lock check, old events are dropped even if dt is refused below, while pending forces,
  // kinematic stops and carried contacts wait for the next real step.
  m.events.clear();
  m.seenThisStep.clear();
  if (!(dt > 0) || !Finite(dt)) return;
  const int n = settings_.subSteps;
  const float h = dt / static_cast<float>(n);
  const float maxSpeed = settings_.maxSpeed;
  const float maxSpeed2 = maxSpeed * maxSpeed;
  m.stepping = true;
  for (int s = 0; s < n; ++s) {
    for (auto& r : m.bodies) {
      if (!r.alive) continue;
      Vec2 f = r.pendingForce + r.constantForce;
      // Box2D clears applied forces at the end of each of its steps, so the force is given again
      // in every sub-step. With dt 0.02 and 4 sub-steps it acts 4 times for 0.005 seconds, the
      // full dt in all.
      if (f.x != 0 || f.y != 0) r.body->ApplyForceToCenter(ToB2(f), true);
    }
    m.world->Step(h, settings_.velocityIterations, settings_.positionIterations);
    if (maxSpeed > 0) {
      for (b2Body* b = m.world->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody || !b->IsAwake()) continue;
        b2Vec2 v = b->GetLinearVelocity();
        float v2 = v.LengthSquared();
        // Scales the vector and so keeps its direction: (30, 40) has speed 50, and with a limit of
        // 10 it is multiplied by 0.2 to (6, 8). Comparing squares saves the root for slower
        // bodies.
        if (v2 > maxSpeed2) b->SetLinearVelocity((maxSpeed / std::sqrt(v2)) * v);
      }
    }
  }
  m.stepping = false;
  for (auto& r : m.bodies) {
    if (!r.alive) continue;
    r.pendingForce = {};
    if (r.stopAfterStep) {
      // MoveKinematic spread its move over the whole dt, so the stop must wait for the last
      // sub-step; stopping sooner would fall short of the target.
      r.stopAfterStep = false;
      r.body->SetLinearVelocity(b2Vec2(0, 0));
      r.body->SetAngularVelocity(0);
    }
  }
  m.carriedContacts.clear();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const { return impl_->events; }

// Hashes position, angle and velocities of the live bodies. Serials fix the order but are not
// hashed themselves, so two worlds whose bodies have equal states in the same creation order agree
// even if their slots differ.
uint64_t PhysicsWorld::StateHash() const {
  const Impl& m = *impl_;
  std::vector<std::pair<uint64_t, const b2Body*>> order;
  order.reserve(m.liveBodies);
  for (const auto& r : m.bodies) {
    if (r.alive) order.push_back({r.serial, r.body});
  }
  std::sort(order.begin(), order.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  uint64_t hash = 1469598103934665603ull;  // FNV-1a
  auto mix = [&hash](float v) {
    // Hashes the exact bits, so 0 and -0 count as different. The shifts feed the low byte first on
    // any machine: 1.0f is 0x3F800000 and goes in as 00, 00, 80, 3F.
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
  // Built on the first call and shared by all later ones; the language makes sure it is
  // constructed once, even if several threads arrive together.
  static PhysicsWorld world;
  return world;
}

}  // namespace pf
