/*
 * Answers questions about the physics world without changing it: which colliders lie at a point or
 * in a circle, and what a ray hits. Callers use world units; positions and lengths are multiplied
 * by the world's scale on the way into Box2D, and hit points are divided by it on the way out. The
 * overlap tests share Impl::Query, which filters by layer and trigger and sorts by creation
 * serial. For many rays in one area, CollidersNear gathers boxes once and FirstRayHit then tests
 * single rays against that list.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/physics/physics_world_impl.h"

namespace pf {

// ---- queries ----

std::vector<ColliderId> PhysicsWorld::OverlapPoint(Vec2 point, uint16_t layerMask,
                                                   bool includeTriggers) const {
  if (!Finite(point)) return {};
  b2Vec2 p = impl_->In(point);
  b2AABB box;
  // The tree search needs a box, so the point gets a tiny margin in Box2D units and TestPoint then
  // decides exactly. Edges and chains enclose no area, so TestPoint is false for them and they are
  // not found here.
  box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
  return impl_->Query(box, layerMask, includeTriggers,
                      [p](b2Fixture* f) { return f->TestPoint(p); });
}

ColliderId PhysicsWorld::FirstAtPoint(Vec2 point, uint16_t layerMask) const {
  auto hits = OverlapPoint(point, layerMask, true);
  // Triggers count too, and the front is the oldest collider by serial.
  return hits.empty() ? ColliderId{} : hits.front();
}

std::vector<ColliderId> PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint16_t layerMask,
                                                    bool includeTriggers) const {
  if (!Finite(center) || !Finite(radius) || radius <= 0) return {};
  b2CircleShape circle;
  circle.m_radius = radius * impl_->scale;
  circle.m_p = impl_->In(center);
  b2Transform identity;
  identity.SetIdentity();
  b2AABB box;
  box.lowerBound = circle.m_p - b2Vec2(circle.m_radius, circle.m_radius);
  box.upperBound = circle.m_p + b2Vec2(circle.m_radius, circle.m_radius);
  return impl_->Query(box, layerMask, includeTriggers, [&](b2Fixture* f) {
    const b2Shape* shape = f->GetShape();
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
  // A distance of zero or less, or a direction without length, becomes a point query whose hits
  // have distance 0 and no surface normal.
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
      // In Box2D's ray callback -1 means pass over this fixture and go on; 1 means go on without
      // shortening the ray, so farther hits are still collected.
      if (!((1u << self->colliders[slot].desc.layer) & mask)) return -1;
      if (!triggers && f->IsSensor()) return -1;
      // The fraction has no unit, so multiplying it by the unscaled length gives a world distance:
      // 0.25 of a ray of length 8 is 2 at any scale.
      RayHit h{self->IdOfSlot(slot), self->Out(p), FromB2(n), fraction * length};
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
  impl_->world->RayCast(&cb, impl_->In(origin), impl_->In(origin + dir * distance));
  const auto& cols = impl_->colliders;
  std::sort(cb.hits.begin(), cb.hits.end(), [&](const auto& a, const auto& b) {
    if (a.second.distance != b.second.distance) return a.second.distance < b.second.distance;
    return cols[a.first].serial < cols[b.first].serial;
  });
  for (auto& h : cb.hits) out.push_back(h.second);
  return out;
}

// Fills `out` with one box per matching child shape near the area. False means the input was not
// finite or more than `limit` boxes turned up; the list is then empty or cut short and cannot
// replace a search of the world.
bool PhysicsWorld::CollidersNear(Vec2 lower, Vec2 upper, uint16_t layerMask, bool includeTriggers, size_t limit,
                                 std::vector<NearCollider>& out) const {
  out.clear();
  if (!Finite(lower) || !Finite(upper)) return false;
  struct Cb : b2QueryCallback {
    const PhysicsWorld::Impl* self;
    uint16_t mask;
    bool triggers;
    size_t limit;
    std::vector<NearCollider>* out;
    bool ReportFixture(b2Fixture* f) override {
      uint32_t slot = PhysicsWorld::Impl::SlotOf(f);
      const auto& c = self->colliders[slot];
      if (!((1u << c.desc.layer) & mask)) return true;
      if (!triggers && f->IsSensor()) return true;
      const b2Shape* shape = f->GetShape();
      const b2Transform& xf = f->GetBody()->GetTransform();
      // A chain reports once per segment that is near: gather each of its segments once.
      if (shape->GetChildCount() > 1)
        for (const auto& n : *out)
          if (n.id.slot == slot) return true;
      for (int32 i = 0; i < shape->GetChildCount(); ++i) {
        b2AABB box;
        shape->ComputeAABB(&box, xf, i);
        // Widened so that rounding never drops a ray that grazes the shape.
        constexpr float kHair = 0.01f;
        // Kept in world units, because FirstRayHit compares these boxes with unscaled ray ends.
        Vec2 lo = self->Out(box.lowerBound), hi = self->Out(box.upperBound);
        out->push_back({self->IdOfSlot(slot), i, {lo.x - kHair, lo.y - kHair}, {hi.x + kHair, hi.y + kHair}, c.serial});
      }
      return out->size() <= limit;  // more than the caller wants: it searches the world instead
    }
  } cb;
  cb.self = impl_.get();
  cb.mask = layerMask;
  cb.triggers = includeTriggers;
  cb.limit = limit;
  cb.out = &out;
  b2AABB box;
  box.lowerBound = impl_->In(lower);
  box.upperBound = impl_->In(upper);
  impl_->world->QueryAABB(&cb, box);
  return out.size() <= limit;
}

// Finds the hit that Raycast would list first, provided `near` covers the ray's path and nothing
// has moved since CollidersNear filled it, as the boxes are not refreshed. `hit` is written only
// when the result is true.
bool PhysicsWorld::FirstRayHit(const std::vector<NearCollider>& near, Vec2 origin, Vec2 direction, float distance,
                               uint16_t layerMask, bool includeTriggers, RayHit& hit) const {
  if (!Finite(origin) || !Finite(direction) || !Finite(distance)) return false;
  Vec2 dir = direction.Normalized();
  if (distance <= 0 || (dir.x == 0 && dir.y == 0)) {
    auto hits = Raycast(origin, direction, distance, layerMask, includeTriggers);  // a point query
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
  }
  // The same ray and the same fixture tests as Raycast, so the same numbers come out.
  const Vec2 end = origin + dir * distance;
  b2RayCastInput input;
  input.p1 = impl_->In(origin);
  input.p2 = impl_->In(end);
  input.maxFraction = 1.0f;
  const Vec2 lo{std::min(origin.x, end.x), std::min(origin.y, end.y)};
  const Vec2 hi{std::max(origin.x, end.x), std::max(origin.y, end.y)};
  bool found = false;
  uint64_t bestSerial = 0;
  for (const NearCollider& n : near) {
    if (hi.x < n.lower.x || lo.x > n.upper.x || hi.y < n.lower.y || lo.y > n.upper.y) continue;
    const auto* c = impl_->Collider(n.id);
    // The collider may have been destroyed or disabled since the list was made; the id lookup or
    // the null fixture catches that.
    if (!c || !c->fixture) continue;
    if (!((1u << c->desc.layer) & layerMask) || (!includeTriggers && c->fixture->IsSensor())) continue;
    b2RayCastOutput output;
    if (!c->fixture->RayCast(&output, input, n.child)) continue;
    const float fraction = output.fraction;
    const float d = fraction * distance;
    // The nearest hit wins and a tie goes to the lower serial, as in Raycast's sort: of two hits
    // at distance 2 with serials 9 and 4, serial 4 is kept.
    if (found && (d > hit.distance || (d == hit.distance && n.serial >= bestSerial))) continue;
    b2Vec2 p = (1.0f - fraction) * input.p1 + fraction * input.p2;
    hit = {n.id, impl_->Out(p), FromB2(output.normal), d};
    bestSerial = n.serial;
    found = true;
  }
  return found;
}

}  // namespace pf
