#pragma once
// platform/physics: the physics world on Box2D, its components and service, and particles.
//
// Physics components over the physics world (physics_world.h).
//
// A Rigidbody2D gives its object a body; colliders on the object or its
// descendants attach to the nearest body above them, and colliders with no body
// above them get a static body of their own that follows their transform.
// Each fixed step the physics service (1) pushes transforms that game code moved
// into their bodies (kinematic and static bodies follow their transform; a
// dynamic body whose transform was set by code is teleported), (2) steps the
// world, (3) writes dynamic bodies back to their transforms and (4) dispatches
// the contact and trigger events recorded during the step to the components of
// both objects, skipping objects that died or were switched off meanwhile.
// An inactive object's body and colliders are disabled.
// Constraints: a frozen axis is held by cancelling its speed before a step and putting back
// only what moved after it; a dynamic body frozen on both axes and rotation is an immovable
// body in the world (it meets dynamic bodies, not static or kinematic ones, which could not
// move it either), so what rests on it can fall asleep. Sleeping bodies cost nothing to
// write back; piles of drops sleep by the world's own rule (physics_world.h).
// Collider fields set by code after the collider woke (size, radius, points, offset,
// isTrigger...) and a changed object scale (beyond 2%) reach the shape at the next fixed
// step; the rebuilt shape does not report again what it was already touching.
// Queries list colliders in the order they woke, triggers included.
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/physics/physics_world.h"

namespace pf {

enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

// Constraint bits, as designers write them.
enum RigidbodyConstraints2D : int { None2D = 0, FreezePositionX = 1, FreezePositionY = 2, FreezeRotation = 4 };

class Rigidbody2D : public Component {
 public:
  // Designer fields
  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1;
  float linearDrag = 0;
  float angularDrag = 0.05f;
  int constraints = 0;  // RigidbodyConstraints2D bits
  bool simulated = true;

  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;
  void SetAngularVelocity(float degPerSec);
  void AddForce(Vec2 force);
  void SetGravityScale(float g);
  bool isKinematic() const { return bodyType == RigidbodyType2D::Kinematic; }
  void SetKinematic(bool on);
  void SetBodyType(RigidbodyType2D t);
  void SetConstraints(int bits);
  // Moves a kinematic body to `p` over the next physics step.
  void MovePosition(Vec2 p);
  void MoveRotation(float deg);
  Vec2 position() const;
  // Moving or able to move (false for a body that sleeps, or has none yet).
  bool IsAwake() const;
  BodyId body() const { return body_; }
  // Designer fields written directly (`rb->bodyType = ...`) after the body woke reach it at
  // the next fixed step only once marked: the physics service looks at nothing else unmoved.
  // (The setters above apply at once.) Fields written right after AddComponent, before the
  // first step, need no mark.
  void MarkChanged();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Rigidbody2D() = default;
  Rigidbody2D(const Rigidbody2D& o);  // a copy gets its own body when it wakes

 private:
  friend class PhysicsService;
  BodyId body_;
  int rec_ = -1;  // the service's record of this body
  Vec2 lastWrittenPos_;
  float lastWrittenRot_ = 0;
  bool hasMoveTarget_ = false;
  Vec2 moveTarget_;
  bool hasRotTarget_ = false;
  float rotTarget_ = 0;
};

// A force applied at every physics step while enabled.
class ConstantForce2D : public Component {
 public:
  Vec2 force;
  void SetForce(Vec2 f);
  void OnEnable() override;
  void OnDisable() override;
};

class Collider2D : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;
  float friction = 0.4f;
  float bounciness = 0;
  float density = 1;

  Rigidbody2D* attachedRigidbody() const;
  void SetTrigger(bool on);
  // Centre of the collider in world space (used by scripted taps).
  Vec2 WorldCenter() const;
  // Approximate world bounds (for input resolution and dumps).
  Rect WorldBounds() const;
  bool OverlapPoint(Vec2 world) const;
  const std::vector<ColliderId>& ids() const { return ids_; }
  // Checks the designer values (also run when a scene loads); false with `err` on a bad one.
  virtual bool Validate(std::string& err) const;
  // As Rigidbody2D::MarkChanged: fields written after the collider woke (size, radius,
  // points, offset, isTrigger, friction...) reach the shape at the next fixed step once marked.
  void MarkChanged();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  Collider2D() = default;
  Collider2D(const Collider2D& o);

 protected:
  friend class PhysicsService;
  // Adds this collider's shapes to `body` in the body's local frame. False with `err` on bad values.
  virtual bool Build(BodyId body, Vec2 localOffset, float localRotation, Vec2 scale, std::string& err) = 0;
  // A digest of the values the shape is built from: a change (a field set by code) rebuilds it.
  virtual uint64_t ShapeKey() const;
  std::vector<ColliderId> ids_;
  BodyId ownBody_;  // a static body of our own when no Rigidbody2D is above us
  Ref<Rigidbody2D> attached_;
  int rec_ = -1;  // the service's record of this collider
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  bool Validate(std::string& err) const override;
 protected:
  bool Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) override;
  uint64_t ShapeKey() const override;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  bool Validate(std::string& err) const override;
 protected:
  bool Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) override;
  uint64_t ShapeKey() const override;
};

class PolygonCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;  // convex, 3..8 points, local
  bool Validate(std::string& err) const override;
 protected:
  bool Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) override;
  uint64_t ShapeKey() const override;
};

class EdgeCollider2D : public Collider2D {
 public:
  std::vector<Vec2> points;  // a chain, local
  bool loop = false;
  bool Validate(std::string& err) const override;
 protected:
  bool Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) override;
  uint64_t ShapeKey() const override;
};

// Queries and switches of the physics world in game terms.
struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vec2 point;
  float distance = 0;
  explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
 public:
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  // Colliders at a point, triggers included, in a stable order.
  static std::vector<Collider2D*> OverlapPointAll(Vec2 p, int layerMask = -1);
  static Collider2D* OverlapPoint(Vec2 p, int layerMask = -1);
  // A zero-length ray is a point query at `origin`.
  static RaycastHit2D Raycast(Vec2 origin, Vec2 direction, float distance = 0, int layerMask = -1);
  static std::vector<RaycastHit2D> RaycastAll(Vec2 origin, Vec2 direction, float distance = 0, int layerMask = -1);
  static Collider2D* ColliderFor(ColliderId id);
  static uint64_t StateHash();
  static int NameToLayer(const std::string& name);
};

// Registers the physics service with the engine (idempotent).
void InstallPhysics();

}  // namespace pf
