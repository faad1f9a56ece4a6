/*
 * Answers point, circle and ray queries on the physics world for callers that use the game's own
 * units. Input is converted to solver space first, and ray hits are converted back before they are
 * returned. The overlap queries give a shared query routine a search box plus an exact shape test,
 * while the ray cast filters layers and sensors in its own callback. Non-finite input yields an
 * empty result before the solver is touched.
 */
#include "platform/physics_world.h"

#include "platform/log.h"
#include "platform/physics_world_impl.h"

namespace pf {

// ---- queries ----

std::vector<ColliderId> PhysicsWorld::OverlapPoint(Vec2 point, uint16_t layerMask,
                                                   bool includeTriggers) const {
  if (!Finite(point)) return {};
  b2Vec2 p = impl_->In(point);
  b2AABB box;
  // The margin only keeps the search box from having zero extent; TestPoint still decides whether
  // the point is inside.
  box.lowerBound = p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = p + b2Vec2(1e-4f, 1e-4f);
  return impl_->Query(box, layerMask, includeTriggers,
                      [p](b2Fixture* f) { return f->TestPoint(p); });
}

// Sensors count as hits here. With several hits the first in query order wins, and no hit gives a
// default id.
ColliderId PhysicsWorld::FirstAtPoint(Vec2 point, uint16_t layerMask) const {
  auto hits = OverlapPoint(point, layerMask, true);
  return hits.empty() ? ColliderId{} : hits.front();
}

std::vector<ColliderId> PhysicsWorld::OverlapCircle(Vec2 center, float radius, uint16_t layerMask,
                                                    bool includeTriggers) const {
  if (!Finite(center) || !Finite(radius) || radius <= 0) return {};
  b2CircleShape circle;
  circle.m_radius = radius * impl_->scale;
  circle.m_p = impl_->In(center);
  // The circle's centre is already in world coordinates, so its own transform must be the
  // identity.
  b2Transform identity;
  identity.SetIdentity();
  b2AABB box;
  box.lowerBound = circle.m_p - b2Vec2(circle.m_radius, circle.m_radius);
  box.upperBound = circle.m_p + b2Vec2(circle.m_radius, circle.m_radius);
  return impl_->Query(box, layerMask, includeTriggers, [&](b2Fixture* f) {
    const b2Shape* shape = f->GetShape();
    // A chain has one child per segment; testing child 0 alone would miss the others.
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
  // Without length or direction there is no ray to cast, so this becomes a point test with
  // distance 0 and a zero normal.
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
      // Returning -1 makes Box2D skip the fixture, while 1 goes on with the unclipped ray so
      // farther hits are gathered too. Layer 3 needs mask bit 8.
      if (!((1u << self->colliders[slot].desc.layer) & mask)) return -1;
      if (!triggers && f->IsSensor()) return -1;
      // The fraction does not depend on the solver scale: 0.25 of a ray of length 8 gives distance
      // 2.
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
  // Box2D reports fixtures in no particular order; the serial breaks ties so that equal distances
  // sort the same way each time.
  std::sort(cb.hits.begin(), cb.hits.end(), [&](const auto& a, const auto& b) {
    if (a.second.distance != b.second.distance) return a.second.distance < b.second.distance;
    return cols[a.first].serial < cols[b.first].serial;
  });
  for (auto& h : cb.hits) out.push_back(h.second);
  return out;
}

}  // namespace pf
