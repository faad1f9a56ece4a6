#pragma once
// The 2D physics world: bodies, colliders, layers and their collision matrix, point and ray
// queries, and contact events. Plain ids in, plain values out; no engine types, so the scene
// engine puts its body/collider components on top and tests drive it directly.
//
// Units are metres (world units), angles are degrees, gravity is (0, -9.81). Inside, Box2D runs
// at `PhysicsSettings::lengthScale` (4) of its units per metre; every length, speed, force and
// density is converted here, so callers never see it (see the stepping choice below).
//
// Stepping: no continuous collision; each step is `subSteps` Box2D steps with every dynamic
// body's speed clamped to `maxSpeed` after each, so a drop cannot cross a 0.2-thick pin in one
// sub-step. Edges and chains have no thickness: walls that liquid hits fast should be boxes.
// Sleeping is our own on top of Box2D's (see `PhysicsSettings`), and a world whose bodies all
// sleep, with nothing changed since, skips Box2D's step. docs/physics.md has the figures and the
// history behind these choices.

// Callbacks: Box2D is locked during a step, so nothing runs inside its callbacks. Contact
// begins are recorded during `Step` and read afterwards from `Events()`; the list holds ids only,
// so destroying bodies or colliders while dispatching is safe (a dead id tests false in
// `IsAlive` and every getter on it returns a neutral value).
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/types.h"

namespace pf {

// Generational handles: the slot is reused after a destroy, the generation is not, so a stale
// id never reaches the wrong body. Generation 0 is "no body".
struct BodyId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  constexpr bool Valid() const { return generation != 0; }
  constexpr bool operator==(const BodyId&) const = default;
};

struct ColliderId {
  uint32_t slot = 0;
  uint32_t generation = 0;
  constexpr bool Valid() const { return generation != 0; }
  constexpr bool operator==(const ColliderId&) const = default;
};

enum class BodyType { Static, Kinematic, Dynamic };

struct BodyDesc {
  BodyType type = BodyType::Dynamic;
  Vec2 position;
  float angleDeg = 0;
  float gravityScale = 1;
  float linearDamping = 0;
  float angularDamping = 0;
  bool fixedRotation = false;
  bool bullet = false;  // only has an effect with PhysicsSettings::continuous on
  bool enabled = true;
  uint64_t userKey = 0;
};

struct ColliderDesc {
  bool isTrigger = false;
  bool enabled = true;
  float friction = 0.4f;
  float bounciness = 0;  // 0..1
  float density = 1;     // kg per square metre; >= 0
  int layer = 0;         // 0..15
  uint64_t userKey = 0;
};

enum class ContactKind {
  Collision,     // two solid colliders began to touch
  TriggerEnter,  // a collider entered a trigger (`a` is the trigger)
};

struct ContactEvent {
  ContactKind kind = ContactKind::Collision;
  ColliderId a, b;
  BodyId bodyA, bodyB;
  Vec2 point;   // collision: mean of the contact points; trigger: centre of the bounds' overlap
  Vec2 normal;  // collision: from a towards b; trigger: zero
};

struct RayHit {
  ColliderId collider;
  Vec2 point;
  Vec2 normal;
  float distance = 0;
};

struct PhysicsSettings {
  Vec2 gravity{0, -9.81f};
  int velocityIterations = 4;
  int positionIterations = 1;
  int subSteps = 3;        // Box2D steps per Step(dt)
  float maxSpeed = 16.0f;  // m/s, dynamic bodies; 0 = no limit
  bool continuous = false;
  bool allowSleep = true;
  // Our own sleeping (Box2D's also needs overlaps solved, which pools of heavy drops never
  // reach). A body rests while it moves slower than `sleepSpeed` (m/s) and does not sink
  // steadily: sunk more than `sleepTravel` (m) along its gravity, most of its path that way.
  // A group of touching bodies sleeps once all of it has rested for `sleepTime` seconds and its
  // weight sank no faster than `sleepSinkSpeed` (m/s) over the last 0.5 s. A `sleepTime` of 0
  // leaves sleeping to Box2D alone.
  float sleepSpeed = 0.3f;
  float sleepTravel = 0.02f;
  float sleepSinkSpeed = 0.003f;
  float sleepTime = 1.0f;
  // A group in which some body hangs over open space (nothing it can touch straight below it,
  // along its own gravity, for a body length: the lowest drops of water jammed over a gap)
  // sleeps only once none of it has sunk `sleepTravel` (or sunk steadily) for `hangTime`
  // seconds, and never since a body it touches was moved by hand, so a jam that stands still
  // for a moment seeps on while drops merely jostled in place do not hold it awake. A
  // `hangTime` no longer than `sleepTime` turns this off.
  float hangTime = 3.0f;
  // Box2D units per metre (1..64; a power of two converts exactly). Takes effect only in an
  // empty world: at construction, Clear, or SetSettings with no bodies.
  float lengthScale = 4;
};

class PhysicsWorld {
 public:
  static constexpr int kLayerCount = 16;
  static constexpr uint16_t kAllLayers = 0xFFFF;

  explicit PhysicsWorld(const PhysicsSettings& settings = {});
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Settings take effect at the next step (gravity, sleeping and continuous at once).
  void SetSettings(const PhysicsSettings& settings);
  const PhysicsSettings& Settings() const { return settings_; }
  void SetGravity(Vec2 g);
  Vec2 Gravity() const { return settings_.gravity; }

  // Destroys every body and collider; layer names and the matrix stay.
  void Clear();

  // ---- Bodies ----
  // Returns an invalid id (and sets *error, or logs it) for a non-finite position or angle.
  BodyId CreateBody(const BodyDesc& desc, std::string* error = nullptr);
  // Destroys the body with its colliders. False for a dead id.
  bool DestroyBody(BodyId body);
  bool IsAlive(BodyId body) const;
  size_t BodyCount() const;

  Vec2 Position(BodyId body) const;
  float AngleDeg(BodyId body) const;
  // Teleports: no sweep, touching contacts are kept and re-evaluated at the next step.
  void SetPosition(BodyId body, Vec2 position);
  void SetTransform(BodyId body, Vec2 position, float angleDeg);

  Vec2 Velocity(BodyId body) const;
  void SetVelocity(BodyId body, Vec2 v);
  float AngularVelocityDeg(BodyId body) const;
  void SetAngularVelocityDeg(BodyId body, float w);

  // Force (N) applied over the next Step(dt) only, across all its sub-steps; adds up.
  void AddForce(BodyId body, Vec2 force);
  // Changes the velocity at once (N*s).
  void AddImpulse(BodyId body, Vec2 impulse);
  // Force applied at every step until changed; (0, 0) switches it off.
  void SetConstantForce(BodyId body, Vec2 force);

  // Sets the velocity so a kinematic (or dynamic) body arrives at the target at the end of the
  // next Step(dt), then stops it there. Call from the fixed step with the fixed dt. A static
  // body is teleported instead.
  void MoveKinematic(BodyId body, Vec2 targetPosition, float targetAngleDeg, float dt);

  float GravityScale(BodyId body) const;
  void SetGravityScale(BodyId body, float scale);
  void SetLinearDamping(BodyId body, float damping);
  void SetAngularDamping(BodyId body, float damping);
  BodyType Type(BodyId body) const;
  // Touching contacts survive a type change: they are not reported as new enters.
  void SetType(BodyId body, BodyType type);
  bool FixedRotation(BodyId body) const;
  void SetFixedRotation(BodyId body, bool fixed);
  void SetBullet(BodyId body, bool bullet);
  bool IsAwake(BodyId body) const;
  void SetAwake(BodyId body, bool awake);
  // A disabled body leaves the simulation and the queries (an inactive scene object).
  bool IsBodyEnabled(BodyId body) const;
  void SetBodyEnabled(BodyId body, bool enabled);
  float Mass(BodyId body) const;
  uint64_t BodyUserKey(BodyId body) const;
  // Colliders of the body in creation order.
  std::vector<ColliderId> CollidersOf(BodyId body) const;

  // ---- Colliders ----
  // Each returns an invalid id and an error text (into *error, or logged when error is null)
  // for a dead body, a non-finite value, a bad layer, negative density/friction, bounciness
  // outside 0..1, or a degenerate shape.
  ColliderId AddCircle(BodyId body, float radius, Vec2 offset, const ColliderDesc& desc = {},
                       std::string* error = nullptr);
  ColliderId AddBox(BodyId body, Vec2 halfSize, Vec2 offset, float angleDeg,
                    const ColliderDesc& desc = {}, std::string* error = nullptr);
  // Convex, 3..8 points, either winding, in body space.
  ColliderId AddPolygon(BodyId body, std::span<const Vec2> points, const ColliderDesc& desc = {},
                        std::string* error = nullptr);
  // A chain of one-sided edges (solid on the right of its direction; a counter-clockwise loop
  // is solid from outside). 2+ points open, 3+ points as a loop; no repeated neighbours.
  ColliderId AddChain(BodyId body, std::span<const Vec2> points, bool loop,
                      const ColliderDesc& desc = {}, std::string* error = nullptr);
  // A single two-sided edge.
  ColliderId AddEdge(BodyId body, Vec2 a, Vec2 b, const ColliderDesc& desc = {},
                     std::string* error = nullptr);
  bool DestroyCollider(ColliderId collider);
  bool IsAlive(ColliderId collider) const;

  BodyId BodyOf(ColliderId collider) const;
  uint64_t ColliderUserKey(ColliderId collider) const;
  // A disabled collider has no mass, no contacts and is not found by queries.
  void SetColliderEnabled(ColliderId collider, bool enabled);
  void SetTrigger(ColliderId collider, bool trigger);
  void SetFriction(ColliderId collider, float friction);
  void SetDensity(ColliderId collider, float density);
  int Layer(ColliderId collider) const;  // -1 for a dead id
  // Re-filters at once: contacts the matrix now forbids end at the next step.
  bool SetLayer(ColliderId collider, int layer);
  bool SetBodyLayer(BodyId body, int layer);

  // ---- Layers ----
  // Defaults: 0 "Default", 9 "Water", 11 "Lava", 12 "Gas", the rest "Layer<N>".
  void SetLayerName(int layer, std::string name);
  std::string LayerName(int layer) const;
  int LayerByName(std::string_view name) const;  // -1 when no layer has the name
  // Symmetric; applied to existing colliders too.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  // The layers `layer` collides with, as a bit mask.
  uint16_t CollisionMask(int layer) const;
  // Every layer collides with every layer again.
  void ResetLayerCollisions();

  // ---- Queries ----
  // Colliders containing the point, triggers included (pins are found through their trigger or
  // solid colliders alike), in creation order. Edges and chains have no inside and never match.
  std::vector<ColliderId> OverlapPoint(Vec2 point, uint16_t layerMask = kAllLayers,
                                       bool includeTriggers = true) const;
  // The first of OverlapPoint, or an invalid id.
  ColliderId FirstAtPoint(Vec2 point, uint16_t layerMask = kAllLayers) const;
  // Colliders overlapping a circle, in creation order.
  std::vector<ColliderId> OverlapCircle(Vec2 center, float radius,
                                        uint16_t layerMask = kAllLayers,
                                        bool includeTriggers = true) const;
  // Hits along the ray sorted by distance (ties by creation order). A ray does not hit a
  // collider it starts inside; a zero distance (or direction) is a point query instead, with
  // the hits at the origin and distance 0.
  std::vector<RayHit> Raycast(Vec2 origin, Vec2 direction, float distance,
                              uint16_t layerMask = kAllLayers, bool includeTriggers = true) const;
  // Many short rays in one area (a particle system's step): the colliders whose bounds meet
  // the box [lower, upper] are gathered once, each ray is then tested against those alone.
  // FirstRayHit gives Raycast's first hit for any ray inside the box, without a search of
  // the whole world per ray.
  struct NearCollider {
    ColliderId id;
    int child = 0;      // a chain's segment
    Vec2 lower, upper;  // its bounds, widened a hair
    uint64_t serial = 0;
  };
  // False (the gathering cut short) when more than `limit` segments are near.
  bool CollidersNear(Vec2 lower, Vec2 upper, uint16_t layerMask, bool includeTriggers, size_t limit,
                     std::vector<NearCollider>& out) const;
  bool FirstRayHit(const std::vector<NearCollider>& near, Vec2 origin, Vec2 direction, float distance,
                   uint16_t layerMask, bool includeTriggers, RayHit& hit) const;

  // ---- Stepping ----
  void Step(float dt);
  // Kinematic and dynamic bodies that were awake in the last Step, so moved or may have (those
  // it sent to sleep at its end included), in the world's order; the rest stood still.
  const std::vector<BodyId>& AwakeBodies() const;
  // Contact begins of the last Step, each pair once per enter; cleared by the next Step.
  const std::vector<ContactEvent>& Events() const;
  // Hash of every live body's position, angle and velocity bits in creation order.
  uint64_t StateHash() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  PhysicsSettings settings_;
};

// The game's one world.
PhysicsWorld& Physics();

}  // namespace pf

template <>
struct std::hash<pf::BodyId> {
  size_t operator()(const pf::BodyId& id) const noexcept {
    return std::hash<uint64_t>{}((uint64_t{id.generation} << 32) | id.slot);
  }
};
template <>
struct std::hash<pf::ColliderId> {
  size_t operator()(const pf::ColliderId& id) const noexcept {
    return std::hash<uint64_t>{}((uint64_t{id.generation} << 32) | id.slot);
  }
};
