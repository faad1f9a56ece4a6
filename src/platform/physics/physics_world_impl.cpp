#include "platform/physics/physics_world_impl.h"

#include "platform/core/layers.h"
#include "platform/core/log.h"

namespace pf {
namespace physics_detail {

b2BodyType ToB2(BodyType t) {
  switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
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

void Fail(std::string* error, std::string text) {
  if (error) {
    *error = std::move(text);
  } else {
    LogError("physics: " + text);
  }
}

}  // namespace physics_detail

PhysicsWorld::Impl::Impl(PhysicsWorld& o) : owner(o) {
  for (int i = 0; i < kLayerCount; ++i) {
    layerNames[i] = pf::LayerName(i);  // the game's table (layers.h) until a caller renames
    masks[i] = kAllLayers;
  }
  MakeWorld();
}

void PhysicsWorld::Impl::MakeWorld() {
  scale = owner.settings_.lengthScale;
  invScale = 1.0f / scale;
  world = std::make_unique<b2World>(In(owner.settings_.gravity));
  world->SetContactListener(this);
  ApplySettings();
  changed = true;
}

void PhysicsWorld::Impl::ApplySettings() {
  world->SetGravity(In(owner.settings_.gravity));
  world->SetAllowSleeping(owner.settings_.allowSleep);
  world->SetContinuousPhysics(owner.settings_.continuous);
}

b2Filter PhysicsWorld::Impl::FilterFor(int layer) const {
  b2Filter f;
  f.categoryBits = static_cast<uint16_t>(1u << layer);
  f.maskBits = masks[layer];
  f.groupIndex = 0;
  return f;
}

void PhysicsWorld::Impl::AttachFixture(uint32_t slot) {
  changed = true;
  ColliderRec& c = colliders[slot];
  b2Body* body = bodies[c.body].body;
  std::vector<b2Vec2> pts(c.points.size());
  for (size_t i = 0; i < pts.size(); ++i) pts[i] = In(c.points[i]);
  b2FixtureDef def;
  def.friction = c.desc.friction;
  def.restitution = c.desc.bounciness;
  def.density = DensityIn(c.desc.density);
  def.isSensor = c.desc.isTrigger;
  def.filter = FilterFor(c.desc.layer);
  def.userData.pointer = uintptr_t{slot} + 1;
  switch (c.kind) {
    case ShapeKind::Circle: {
      b2CircleShape s;
      s.m_radius = c.radius * scale;
      s.m_p = In(c.offset);
      def.shape = &s;
      c.fixture = body->CreateFixture(&def);
      break;
    }
    case ShapeKind::Polygon: {
      b2PolygonShape s;
      s.Set(pts.data(), static_cast<int32>(pts.size()));
      def.shape = &s;
      c.fixture = body->CreateFixture(&def);
      break;
    }
    case ShapeKind::Edge: {
      b2EdgeShape s;
      s.SetTwoSided(pts[0], pts[1]);
      def.shape = &s;
      c.fixture = body->CreateFixture(&def);
      break;
    }
    case ShapeKind::Chain: {
      b2ChainShape s;
      const auto n = static_cast<int32>(pts.size());
      if (c.loop) {
        s.CreateLoop(pts.data(), n);
      } else {
        // Ghost vertices continue the end segments straight on.
        b2Vec2 prev = pts[0] + (pts[0] - pts[1]);
        b2Vec2 next = pts[n - 1] + (pts[n - 1] - pts[n - 2]);
        s.CreateChain(pts.data(), n, prev, next);
      }
      def.shape = &s;
      c.fixture = body->CreateFixture(&def);
      break;
    }
  }
}

void PhysicsWorld::Impl::DetachFixture(ColliderRec& c) {
  changed = true;
  if (!c.fixture) return;
  bodies[c.body].body->DestroyFixture(c.fixture);
  c.fixture = nullptr;
}

bool PhysicsWorld::Impl::CheckDesc(const ColliderDesc& d, std::string* error) const {
  if (!ValidLayer(d.layer)) {
    Fail(error, "collider layer " + std::to_string(d.layer) + " is outside 0..15");
    return false;
  }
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

ColliderId PhysicsWorld::Impl::NewCollider(BodyId bodyId, ShapeKind kind, const ColliderDesc& desc, float radius,
                                             b2Vec2 offset, std::vector<b2Vec2> points, bool loop) {
  const uint32_t slot = colliders.Acquire();
  ColliderRec& c = colliders[slot];
  c.body = bodyId.slot;
  c.serial = nextSerial++;
  c.kind = kind;
  c.radius = radius;
  c.offset = offset;
  c.points = std::move(points);
  c.loop = loop;
  c.desc = desc;
  c.fixture = nullptr;
  bodies[bodyId.slot].colliders.push_back(slot);
  if (desc.enabled) AttachFixture(slot);
  return {slot, colliders.Generation(slot)};
}

void PhysicsWorld::Impl::FreeCollider(uint32_t slot) {
  ColliderRec& c = colliders[slot];
  c.fixture = nullptr;
  c.points.clear();
  colliders.Release(slot);
}

void PhysicsWorld::Impl::Refilter(int layerA, int layerB) {
  changed = true;
  colliders.ForEachLive([&](uint32_t, ColliderRec& c) {
    if (c.fixture && (c.desc.layer == layerA || c.desc.layer == layerB)) c.fixture->SetFilterData(FilterFor(c.desc.layer));
  });
}

bool PhysicsWorld::Impl::Locked(const char* what) const {
  if (world->IsLocked()) {
    LogError(std::string("physics: ") + what + " called during a step; ignored");
    return true;
  }
  return false;
}

void PhysicsWorld::Impl::BeginContact(b2Contact* contact) {
  if (!stepping) return;
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  uint32_t sa = SlotOf(fa), sb = SlotOf(fb);
  uint64_t key = PairKey(sa, sb);
  if (!carriedContacts.empty() && carriedContacts.erase(key)) return;
  // Sub-steps may end and restart the same touch within one step: one enter per step.
  if (!seenThisStep.insert(key)) return;

  const ColliderRec& ca = colliders[sa];
  const ColliderRec& cb = colliders[sb];
  ContactEvent e;
  bool sensor = fa->IsSensor() || fb->IsSensor();
  bool swap;
  if (sensor) {
    e.kind = ContactKind::TriggerEnter;
    if (fa->IsSensor() != fb->IsSensor()) {
      swap = fb->IsSensor();
    } else {
      swap = cb.serial < ca.serial;
    }
    b2AABB A = fa->GetAABB(contact->GetChildIndexA());
    b2AABB B = fb->GetAABB(contact->GetChildIndexB());
    b2Vec2 lo = b2Max(A.lowerBound, B.lowerBound);
    b2Vec2 hi = b2Min(A.upperBound, B.upperBound);
    e.point = Out(0.5f * (lo + hi));
  } else {
    e.kind = ContactKind::Collision;
    swap = cb.serial < ca.serial;
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    int n = contact->GetManifold()->pointCount;
    b2Vec2 p(0, 0);
    for (int i = 0; i < n; ++i) p += wm.points[i];
    if (n > 0) p *= 1.0f / static_cast<float>(n);
    e.point = Out(p);
    e.normal = FromB2(swap ? -wm.normal : wm.normal);
  }
  uint32_t first = swap ? sb : sa, second = swap ? sa : sb;
  e.a = IdOfSlot(first);
  e.b = IdOfSlot(second);
  e.bodyA = BodyIdOfSlot(colliders[first].body);
  e.bodyB = BodyIdOfSlot(colliders[second].body);
  events.push_back(e);
}

void PhysicsWorld::Impl::Disturb(b2Body* moved) {
  for (b2ContactEdge* ce = moved->GetContactList(); ce; ce = ce->next) {
    if (ce->other->GetType() != b2_dynamicBody) continue;
    BodyRec& r = bodies[ce->other->GetUserData().pointer - 1];
    r.calm = 0;
    r.calmAnchor = ce->other->GetPosition();
  }
}

void PhysicsWorld::Impl::MarkBusy(uint32_t slot) {
  BodyRec& r = bodies[slot];
  if (r.busy) return;
  r.busy = true;
  busy.push_back(slot);
}

// Box2D sends an island to sleep only when its position constraints are also solved, which a
// pool of drops at gravity x10 never reaches: the bottom rows always overlap a little more
// than the slop allows, so the pool jitters and stays awake for ever at full cost. Our own rule
// tells that jitter from water that still flows. A body rests while it stays slower than
// `sleepSpeed` and does not sink steadily: jitter goes back and forth, so its path grows while
// its travel along gravity does not; a drop seeping through a gap or a clump sliding off a
// ledge goes one way, so once it has sunk `sleepTravel` with most of its path spent on that,
// it counts as moving again. A group of touching bodies sleeps when every member has rested
// for `sleepTime` and the group's weight as a whole sank no faster than `sleepSinkSpeed` over
// the last window (its potential energy does not keep falling). Groups end at static bodies,
// as Box2D's islands do, and take in kinematic ones (an awake kinematic body would wake what
// rests on it), which must stand still. Anything that touches a sleeping group wakes it the
// Box2D way, and so does a pin pulled or a gate moved (SetTransform wakes what it touches).
constexpr uint64_t kWindowSteps = 25;  // groups are looked at, and sinking measured, per window
constexpr float kSteadyShare = 0.5f;   // of the path spent sinking: steady, not jitter
constexpr float kPathLimit = 10;       // in sleepTravel: where a resting body's path starts over

void PhysicsWorld::Impl::Settle(float dt) {
  const PhysicsSettings& s = owner.settings_;
  ++stepCount;
  awake.clear();
  const bool sleeping = s.allowSleep && s.sleepTime > 0;
  // Box2D's units: `scale` per metre.
  const float speed2 = s.sleepSpeed * s.sleepSpeed * scale * scale;
  const float travel = s.sleepTravel * scale;
  const float pathLimit = kPathLimit * travel;
  const float angTol = 2.0f * kDeg2Rad;
  const float maxSpeed = s.maxSpeed * scale, maxSpeed2 = maxSpeed * maxSpeed;
  const b2Vec2 g = world->GetGravity();
  const float gLen = g.Length();
  const b2Vec2 down = gLen > 0 ? (1.0f / gLen) * g : b2Vec2(0, 0);
  bool someRest = false;
  for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
    if (!b->IsAwake() || b->GetType() == b2_staticBody) continue;
    if (maxSpeed > 0 && b->GetType() == b2_dynamicBody) {
      // The last sub-step's speed clamp, in the same pass over the bodies.
      b2Vec2 v = b->GetLinearVelocity();
      float v2 = v.LengthSquared();
      if (v2 > maxSpeed2) b->SetLinearVelocity((maxSpeed / std::sqrt(v2)) * v);
    }
    const auto slot = static_cast<uint32_t>(b->GetUserData().pointer - 1);
    BodyRec& r = bodies[slot];
    awake.push_back({slot, bodies.Generation(slot)});
    if (!sleeping) continue;
    const b2Vec2 p = b->GetPosition();
    if (r.awakeStep + 1 != stepCount) {  // asleep last step: counts again from here
      r.still = 0;
      r.anchor = r.windowStart = r.last = p;
      r.anchorAngle = b->GetAngle();
      r.path = 0;
      r.calm = 0;
      r.calmAnchor = p;
    }
    r.awakeStep = stepCount;
    r.path += std::fabs(p.x - r.last.x) + std::fabs(p.y - r.last.y);
    r.last = p;
    if (b->GetType() == b2_kinematicBody) {
      bool stands = b->GetLinearVelocity().LengthSquared() == 0 && b->GetAngularVelocity() == 0;
      r.still = stands ? r.still + dt : 0;
      continue;
    }
    // Sinking along this body's own gravity (a negative scale falls upwards).
    const float sunk = b2Dot(down, p - r.anchor) * (b->GetGravityScale() < 0 ? -1.0f : 1.0f);
    const bool steady = sunk > travel && sunk > kSteadyShare * r.path;
    // A jam over a gap waits on its drops sinking, not on a drop kicked about in its place.
    const float calmSunk = b2Dot(down, p - r.calmAnchor) * (b->GetGravityScale() < 0 ? -1.0f : 1.0f);
    if (steady || calmSunk > travel) {
      r.calm = 0;
      r.calmAnchor = p;
    } else {
      r.calm += dt;
    }
    if (steady || b->GetLinearVelocity().LengthSquared() > speed2 ||
        std::fabs(b->GetAngle() - r.anchorAngle) > angTol) {
      r.anchor = p;
      r.anchorAngle = b->GetAngle();
      r.path = 0;
      r.still = 0;
    } else {
      // A body that jittered long in an awake group has a long path, against which a later
      // steady sinking would hardly show: measure afresh from here, still resting.
      if (r.path > pathLimit) {
        r.anchor = p;
        r.path = 0;
      }
      r.still += dt;
      if (r.still >= s.sleepTime) someRest = true;
    }
  }
  if (!sleeping || stepCount % kWindowSteps != 0) return;
  if (someRest) SleepRestingGroups(down, s.sleepSinkSpeed * scale * dt * static_cast<float>(kWindowSteps));
  // The next window starts here for everything still awake.
  for (BodyId id : awake) {
    BodyRec& r = bodies[id.slot];
    if (r.body->IsAwake()) r.windowStart = r.body->GetPosition();
  }
}

// The lowest drops of water jammed over a gap hang over open space: each leans on the arch's
// flank, off to one side, and straight below it lies the gap. In a settled pool a drop has
// drops or a floor straight below it (in a loose packing its own supports sit to the sides,
// but the row under them is in the way). So a body hangs when the line from its centre along
// its own gravity, to one body length past its far side, meets nothing it can touch.
// One query per body, run only for a group that would sleep otherwise, until it has rested
// `hangTime`.
bool PhysicsWorld::Impl::HangsOverSpace(std::span<b2Body* const> members, b2Vec2 down) const {
  if (down.x == 0 && down.y == 0) return false;  // weightless: nothing hangs
  struct Probe : b2QueryCallback {
    const b2Body* self = nullptr;
    b2EdgeShape line;
    b2AABB bounds;
    bool found = false;
    bool ReportFixture(b2Fixture* f) override {
      if (f->GetBody() == self || f->IsSensor() || !Touches(f)) return true;
      const b2Shape* shape = f->GetShape();
      const b2Transform identity(b2Vec2(0, 0), b2Rot(0));
      for (int32 i = 0; i < shape->GetChildCount() && !found; ++i) {
        found = b2TestOverlap(f->GetAABB(i), bounds) &&
                b2TestOverlap(&line, 0, shape, i, identity, f->GetBody()->GetTransform());
      }
      return !found;
    }
    // Box2D's default filter; our fixtures never use group indices.
    bool Touches(const b2Fixture* other) const {
      const b2Filter& o = other->GetFilterData();
      for (const b2Fixture* g = self->GetFixtureList(); g; g = g->GetNext()) {
        const b2Filter& m = g->GetFilterData();
        if (!g->IsSensor() && (m.maskBits & o.categoryBits) && (o.maskBits & m.categoryBits)) return true;
      }
      return false;
    }
  };
  for (b2Body* b : members) {
    if (b->GetType() != b2_dynamicBody || b->GetGravityScale() == 0) continue;
    // Its solid shapes' bounds (a body of triggers alone rests on nothing and is left out).
    b2AABB own;
    bool solid = false;
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      if (f->IsSensor()) continue;
      for (int32 i = 0; i < f->GetShape()->GetChildCount(); ++i) {
        if (solid) own.Combine(f->GetAABB(i));
        else own = f->GetAABB(i);
        solid = true;
      }
    }
    if (!solid) continue;
    const b2Vec2 dir = b->GetGravityScale() < 0 ? -down : down;
    const b2Vec2 e = own.GetExtents();
    const float halfSize = e.x * std::fabs(dir.x) + e.y * std::fabs(dir.y);  // along `dir`
    const b2Vec2 from = own.GetCenter(), to = from + (3 * halfSize) * dir;
    Probe probe;
    probe.self = b;
    probe.line.SetTwoSided(from, to);
    probe.bounds.lowerBound = b2Min(from, to);
    probe.bounds.upperBound = b2Max(from, to);
    world->QueryAABB(&probe, probe.bounds);
    if (!probe.found) return true;
  }
  return false;
}

void PhysicsWorld::Impl::SleepRestingGroups(b2Vec2 down, float maxSink) {
  const float sleepTime = owner.settings_.sleepTime;
  auto rec = [this](b2Body* b) -> BodyRec& { return bodies[b->GetUserData().pointer - 1]; };
  const uint64_t mark = ++visitCount;
  for (b2Body* seed = world->GetBodyList(); seed; seed = seed->GetNext()) {
    if (!seed->IsAwake() || seed->GetType() != b2_dynamicBody) continue;
    if (rec(seed).visit == mark || rec(seed).still < sleepTime) continue;
    // Walk the whole group (so it is looked at once), noting whether all of it rests and how
    // far its weight went down over the window.
    group.clear();
    group.push_back(seed);
    rec(seed).visit = mark;
    bool rests = true;
    float sink = 0, weight = 0, leastCalm = 1e30f;
    for (size_t i = 0; i < group.size(); ++i) {
      b2Body* b = group[i];
      const BodyRec& r = rec(b);
      if (r.still < sleepTime) rests = false;
      if (b->GetType() == b2_dynamicBody) {
        leastCalm = std::min(leastCalm, r.calm);
        const float w = b->GetMass() * b->GetGravityScale();
        sink += w * b2Dot(down, b->GetPosition() - r.windowStart);
        weight += std::fabs(w);
      }
      for (b2ContactEdge* ce = b->GetContactList(); ce; ce = ce->next) {
        b2Contact* c = ce->contact;
        if (!c->IsTouching() || !c->IsEnabled()) continue;
        if (c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor()) continue;
        b2Body* o = ce->other;
        if (o->GetType() == b2_staticBody || !o->IsAwake() || rec(o).visit == mark) continue;
        rec(o).visit = mark;
        group.push_back(o);
      }
    }
    if (!rests || sink > maxSink * weight) continue;
    // Water jammed over a gap may stand still a moment before it seeps on.
    if (leastCalm < owner.settings_.hangTime && HangsOverSpace(group, down)) continue;
    for (b2Body* b : group) {
      b->SetAwake(false);
      rec(b).still = 0;
    }
  }
}

}  // namespace pf
