/*
 * Validates and builds colliders, edits them while they live, and keeps the matrix of layers that
 * may collide. Each Add method finishes its checks before NewCollider records anything, so refused
 * input leaves the world unchanged. Shapes are recorded in metres, and AttachFixture scales them
 * when it builds the Box2D fixture. The record in `desc` outlives the fixture: setters write it
 * first and then the fixture if there is one, so edits to a disabled collider show up once it is
 * enabled. Matrix changes write `masks` before the live fixtures are given new filters from it.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/physics/physics_world_impl.h"

namespace pf {

// ---- colliders ----

ColliderId PhysicsWorld::AddCircle(BodyId body, float radius, Vec2 offset, const ColliderDesc& desc,
                                   std::string* error) {
  Impl& m = *impl_;
  if (!m.Body(body)) {
    Fail(error, "circle collider on a missing body");
    return {};
  }
  // During a step Locked logs the refusal itself and `*error` stays untouched; CheckDesc reports
  // through `error`.
  if (m.Locked("AddCircle") || !m.CheckDesc(desc, error)) return {};
  // The Finite test is needed as well: NaN <= 0 is false, so a NaN radius would pass the
  // comparison alone.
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
  if (halfSize.x < b2_linearSlop || halfSize.y < b2_linearSlop) {
    Fail(error, "box half size must be at least 0.005 on both axes");
    return {};
  }
  // This temporary shape only works out the four rotated corners, which are then stored as a
  // polygon. Half size (1, 0.5) at offset (2, 0) turned 90 degrees gives x 1.5..2.5 and y -1..1.
  b2PolygonShape s;
  s.SetAsBox(halfSize.x, halfSize.y, ToB2(offset), angleDeg * kDeg2Rad);
  std::vector<b2Vec2> pts(s.m_vertices, s.m_vertices + s.m_count);
  return m.NewCollider(body, ShapeKind::Polygon, desc, 0, {0, 0}, std::move(pts), false);
}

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
  // Twice the signed area, positive for counter-clockwise points: the unit square from (0, 0) sums
  // to 2. The turn tests below expect that winding, so clockwise input is reversed.
  double area2 = 0;
  for (size_t i = 0; i < n; ++i) area2 += cross(pts[i], pts[(i + 1) % n]);
  if (area2 < 0) {
    std::reverse(pts.begin(), pts.end());
    area2 = -area2;
  }
  if (area2 * 0.5 < double{b2_linearSlop} * b2_linearSlop) {
    Fail(error, "polygon has no area (points coincide or lie on a line)");
    return {};
  }
  // Strictly convex turns only; points on a straight edge are dropped, as the hull would.
  float size = 0;
  for (const b2Vec2& p : pts) size = std::max(size, std::max(std::fabs(p.x), std::fabs(p.y)));
  // Cross products grow with the square of the coordinates, and so does their rounding error. The
  // tolerance follows: 1e-6 up to size 1, 1e-4 at size 10.
  const float eps = 1e-6f * std::max(1.0f, size * size);
  std::vector<b2Vec2> kept;
  for (size_t i = 0; i < n; ++i) {
    b2Vec2 prev = pts[(i + n - 1) % n], cur = pts[i], next = pts[(i + 1) % n];
    // Box2D welds polygon points this close together, which would silently change the shape, so
    // they are refused here.
    if (b2DistanceSquared(cur, next) < 0.25f * b2_linearSlop * b2_linearSlop) {
      Fail(error, "polygon has two points closer than 0.0025");
      return {};
    }
    float c = cross(cur - prev, next - cur);
    if (c < -eps) {
      Fail(error, "polygon is not convex");
      return {};
    }
    // For (0, 0), (1, 0), (2, 0), (2, 2) the turn at (1, 0) is 0, so it is dropped and three
    // corners remain.
    if (c > eps) kept.push_back(cur);
  }
  // Turning the same way at every corner still allows a star that winds twice round.
  double turning = 0;
  for (size_t i = 0; i < kept.size(); ++i) {
    b2Vec2 e1 = kept[i] - kept[(i + kept.size() - 1) % kept.size()];
    b2Vec2 e2 = kept[(i + 1) % kept.size()] - kept[i];
    // Adds the signed angle turned at each corner. A convex outline turns once, 4 * 90 = 360
    // degrees for a square; a five-pointed star turns 5 * 144 = 720 and is refused.
    turning += std::atan2(double{cross(e1, e2)}, double{b2Dot(e1, e2)});
  }
  if (kept.size() < 3 || std::fabs(turning - 2 * 3.14159265358979) > 1e-3) {
    Fail(error, "polygon is not convex");
    return {};
  }
  // A trial build: if Box2D's hull keeps fewer points than were given, the shape is refused before
  // it is recorded.
  b2PolygonShape check;
  check.Set(kept.data(), static_cast<int32>(kept.size()));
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
  // Four points make four segments as a loop and three when open. The closing segment is checked
  // too, so a loop must not repeat its first point at the end.
  const size_t segments = loop ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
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
  // The fixture goes first, while the record still names its body; the slot is released last, once
  // nothing refers to it.
  m.DetachFixture(*c);
  auto& list = m.bodies[c->body].colliders;
  // NewCollider puts every slot in its body's list, so the find succeeds. Erasing in place keeps
  // the creation order that CollidersOf promises.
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
void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
  Impl& m = *impl_;
  auto* c = m.Collider(id);
  // The equality test matters: attaching twice would overwrite `fixture` and leave the first one
  // on the body with no way to remove it.
  if (!c || c->desc.enabled == enabled || m.Locked("SetColliderEnabled")) return;
  c->desc.enabled = enabled;
  if (enabled) {
    m.AttachFixture(id.slot);
  } else {
    m.DetachFixture(*c);
  }
}
void PhysicsWorld::SetTrigger(ColliderId id, bool trigger) {
  auto* c = impl_->Collider(id);
  if (!c) return;
  c->desc.isTrigger = trigger;
  if (c->fixture) c->fixture->SetSensor(trigger);
  impl_->changed = true;
}
void PhysicsWorld::SetFriction(ColliderId id, float friction) {
  auto* c = impl_->Collider(id);
  if (!c || !Finite(friction) || friction < 0) return;
  c->desc.friction = friction;
  if (c->fixture) c->fixture->SetFriction(friction);
}
void PhysicsWorld::SetDensity(ColliderId id, float d) {
  auto* c = impl_->Collider(id);
  if (!c || !Finite(d) || d < 0 || impl_->Locked("SetDensity")) return;
  c->desc.density = d;
  if (c->fixture) {
    c->fixture->SetDensity(impl_->DensityIn(d));
    // Box2D does not recompute a body's mass when a fixture's density changes, so it has to be
    // asked to.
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
  impl_->changed = true;
  return true;
}
bool PhysicsWorld::SetBodyLayer(BodyId id, int layer) {
  auto* r = impl_->Body(id);
  if (!r || !ValidLayer(layer)) return false;
  // SetLayer does not alter the list being walked. A body without colliders still returns true.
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
  if (name.empty()) return -1;
  for (int i = 0; i < kLayerCount; ++i) {
    // When several layers share a name, the lowest index wins.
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
  // A set bit means "collides". Ignoring 9 and 11 clears bit 11 in row 9 (0xFFFF to 0xF7FF) and
  // bit 9 in row 11 (0xFDFF). Both rows must change, as GetIgnoreLayerCollision reads only the
  // first layer's row.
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
  if (!changed) return;
  m.changed = true;
  // Colliders without a fixture are skipped; AttachFixture reads the current masks when they are
  // enabled.
  m.colliders.ForEachLive([&m](uint32_t, Impl::ColliderRec& c) {
    if (c.fixture) c.fixture->SetFilterData(m.FilterFor(c.desc.layer));
  });
}

}  // namespace pf
