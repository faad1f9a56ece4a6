#pragma once
// Inside the physics world: the records behind body and collider ids, how they become Box2D
// bodies and fixtures, and the contact recording. Only the physics_world*.cpp files include it.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/core/key_set.h"
#include "platform/core/slot_pool.h"
#include "platform/physics/physics_world.h"

namespace pf {
namespace physics_detail {

inline b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
inline Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }
inline bool Finite(float v) { return std::isfinite(v); }
inline bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
b2BodyType ToB2(BodyType t);
BodyType FromB2(b2BodyType t);
inline bool ValidLayer(int layer) { return layer >= 0 && layer < PhysicsWorld::kLayerCount; }
// Reports to the caller when it asked for the text, otherwise to the log, so no rejection is silent.
void Fail(std::string* error, std::string text);
inline uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}

enum class ShapeKind { Circle, Polygon, Chain, Edge };

}  // namespace physics_detail

using namespace physics_detail;

struct PhysicsWorld::Impl : public b2ContactListener {
  struct BodyRec {
    b2Body* body = nullptr;
    uint64_t serial = 0;
    uint64_t userKey = 0;
    Vec2 pendingForce;
    Vec2 constantForce;
    bool stopAfterStep = false;  // a MoveKinematic target is reached at the end of this step
    bool busy = false;           // listed in `busy`: has forces or a kinematic stop pending
    float still = 0;             // seconds it has rested (see Settle)
    b2Vec2 anchor{0, 0};         // where it was when `still` started counting
    float anchorAngle = 0;
    float calm = 0;              // seconds it has not sunk (see SleepRestingGroups' hang wait)
    b2Vec2 calmAnchor{0, 0};     // where it was when `calm` started counting
    float path = 0;              // distance travelled (|dx| + |dy|) since `anchor`
    b2Vec2 last{0, 0};           // where it was at the end of the last step
    b2Vec2 windowStart{0, 0};    // where it was when the current window began
    uint64_t awakeStep = 0;      // the last step it was seen awake
    uint64_t visit = 0;          // the last settling search that reached it
    std::vector<uint32_t> colliders;  // creation order
  };
  struct ColliderRec {
    b2Fixture* fixture = nullptr;  // null while disabled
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
  SlotPool<BodyRec> bodies;
  SlotPool<ColliderRec> colliders;
  uint64_t nextSerial = 1;
  std::string layerNames[kLayerCount];
  uint16_t masks[kLayerCount];
  std::vector<ContactEvent> events;
  KeySet seenThisStep;  // pairs that began touching in this step (flat: no allocation per pair)
  std::unordered_set<uint64_t> carriedContacts;  // touching pairs kept across a type change
  bool stepping = false;
  // Bodies with forces to apply or a kinematic stop to make: the step visits only these,
  // not every body.
  std::vector<uint32_t> busy;
  uint64_t stepCount = 0;
  uint64_t visitCount = 0;
  std::vector<b2Body*> group;  // scratch for SleepRestingGroups
  std::vector<BodyId> awake;   // non-static bodies awake at the end of the last step's sub-steps
  // Bodies, fixtures, filters or transforms changed since the last step: Box2D may have new
  // contacts to find, so the step runs even when every body sleeps.
  bool changed = true;

  // Box2D runs at `scale` of its units per metre (see physics_world.h): lengths, speeds,
  // accelerations and forces are multiplied on the way in and divided on the way out, masses
  // stay (densities are divided by scale squared). A power of two keeps both ways exact.
  float scale = 1, invScale = 1;
  b2Vec2 In(Vec2 v) const { return {v.x * scale, v.y * scale}; }
  b2Vec2 In(const b2Vec2& v) const { return {v.x * scale, v.y * scale}; }
  Vec2 Out(const b2Vec2& v) const { return {v.x * invScale, v.y * invScale}; }
  float DensityIn(float d) const { return d * invScale * invScale; }

  explicit Impl(PhysicsWorld& o);
  void MakeWorld();
  void ApplySettings();
  b2Filter FilterFor(int layer) const;
  // Builds the Box2D fixture from the stored shape; used at creation and when re-enabled.
  void AttachFixture(uint32_t slot);
  void DetachFixture(ColliderRec& c);
  bool CheckDesc(const ColliderDesc& d, std::string* error) const;
  ColliderId NewCollider(BodyId bodyId, ShapeKind kind, const ColliderDesc& desc, float radius,
                         b2Vec2 offset, std::vector<b2Vec2> points, bool loop);
  void FreeCollider(uint32_t slot);
  void Refilter(int layerA, int layerB);
  bool Locked(const char* what) const;
  void MarkBusy(uint32_t slot);
  // A body moved by hand (a pin pulled, a gate swung): what touches it starts its hang wait
  // afresh, as a jam it held may now seep.
  void Disturb(b2Body* moved);
  bool AnyAwake() const {
    for (const b2Body* b = world->GetBodyList(); b; b = b->GetNext())
      if (b->IsAwake() && b->GetType() != b2_staticBody) return true;
    return false;
  }
  // After the sub-steps: clamps the last sub-step's speeds, lists the awake bodies and, our
  // own sleeping, puts to sleep each group of touching bodies that has come to rest.
  void Settle(float dt);
  // At a window's end: puts to sleep each group whose members all rested for the sleep time
  // and whose weight sank less than `maxSink` (metres, weighted mean) over the window.
  void SleepRestingGroups(b2Vec2 down, float maxSink);
  // Whether some dynamic body of `members` has nothing straight below it along its gravity
  // (`down`, unit length or zero; reversed for a negative gravity scale). Reads no member state.
  bool HangsOverSpace(std::span<b2Body* const> members, b2Vec2 down) const;
  // Contact recording: the world is locked here, so this only records.
  void BeginContact(b2Contact* contact) override;

  BodyRec* Body(BodyId id) { return id.Valid() ? bodies.Find(id.slot, id.generation) : nullptr; }
  const BodyRec* Body(BodyId id) const { return const_cast<Impl*>(this)->Body(id); }
  ColliderRec* Collider(ColliderId id) {
    return id.Valid() ? colliders.Find(id.slot, id.generation) : nullptr;
  }
  const ColliderRec* Collider(ColliderId id) const {
    return const_cast<Impl*>(this)->Collider(id);
  }

  ColliderId IdOfSlot(uint32_t slot) const { return {slot, colliders.Generation(slot)}; }
  BodyId BodyIdOfSlot(uint32_t slot) const { return {slot, bodies.Generation(slot)}; }
  static uint32_t SlotOf(b2Fixture* f) {
    return static_cast<uint32_t>(f->GetUserData().pointer - 1);
  }


  // Colliders whose bounds meet `box` and pass `inside`, in creation order.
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

}  // namespace pf
