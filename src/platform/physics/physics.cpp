/*
 * Connects the 2D physics components to the physics world and offers world queries in terms of
 * colliders. Body methods either talk to the world directly or write a field and let
 * PhysicsService apply it. Each collider type checks its fields, digests them in ShapeKey, and in
 * Build turns them into world shapes whose ids it keeps in ids_. Queries go the other way, from
 * shape ids through user keys back to colliders, with ties settled by age. InstallPhysics has to
 * run before a component registers with the service, which is why the Awake methods start with it.
 */
#include "platform/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/log.h"
#include "platform/physics/physics_service.h"

namespace pf {
namespace {

// Positive angles turn counterclockwise: (1, 0) by 90 degrees becomes (0, 1).
Vec2 Rotate(Vec2 v, float deg) {
  float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
Vec2 Scale(Vec2 v, Vec2 s) { return {v.x * s.x, v.y * s.y}; }
bool Finite(float v) { return std::isfinite(v); }
bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A point of the collider's own space in the body's space.
Vec2 ToBody(Vec2 local, Vec2 off, float rot, Vec2 scale) { return off + Rotate(Scale(local, scale), rot); }

ColliderDesc DescFor(const Collider2D& c) {
  ColliderDesc d;
  d.isTrigger = c.isTrigger;
  // A collider whose shape is built while it is inactive starts out disabled in the world too.
  d.enabled = c.isActiveAndEnabled();
  d.friction = c.friction;
  d.bounciness = c.bounciness;
  d.density = c.density;
  d.layer = c.gameObject()->layer();
  // The key is the way back from a shape to its component; Physics2D::ColliderFor depends on it.
  d.userKey = PhysicsService::KeyOf(&c);
  return d;
}

// Only the low 16 bits survive: -1 becomes 0xFFFF, which selects all 16 layers, and bits for
// layers 16 and up are dropped.
uint16_t Mask(int layerMask) { return static_cast<uint16_t>(layerMask & 0xFFFF); }

// Colliders of the ids, each once, in the order they woke in.
std::vector<Collider2D*> Colliders(const std::vector<ColliderId>& ids) {
  std::vector<Collider2D*> out;
  for (ColliderId id : ids) {
    Collider2D* c = Physics2D::ColliderFor(id);
    // One collider can own several shapes, such as an edge with one per segment, so its ids may
    // come up more than once. Ids without a collider are skipped.
    if (c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  // Sorting makes the result independent of the order in which the world reported the shapes.
  PhysicsService::Get().SortByAge(out);
  return out;
}

// FNV-1a over the bits of the values a shape is built from.
struct KeyMix {
  // Starting from another digest, as in KeyMix{key}, continues it; the subclasses extend the base
  // collider's key this way.
  uint64_t h = 1469598103934665603ull;
  KeyMix& operator<<(float v) {
    uint32_t bits;
    // Works on the bit pattern, so 0 and -0 give different input to the digest.
    std::memcpy(&bits, &v, sizeof bits);
    // One multiply per word: this runs for every collider at every step.
    h = (h ^ bits) * 1099511628211ull;
    // A multiply carries changes only towards the high bits; the shift folds them back into the
    // low ones.
    h ^= h >> 29;
    return *this;
  }
  KeyMix& operator<<(Vec2 v) { return *this << v.x << v.y; }
  // The count goes in first, so a list's length is part of the digest as well as its values.
  KeyMix& operator<<(const std::vector<Vec2>& pts) {
    *this << static_cast<float>(pts.size());
    for (Vec2 p : pts) *this << p;
    return *this;
  }
};

// Has to run before the geometric tests, whose comparisons are all false for NaN and would let
// such points through.
bool CheckPoints(const std::vector<Vec2>& pts, std::string& err) {
  for (Vec2 p : pts)
    if (!Finite(p)) { err = "points must be finite numbers"; return false; }
  return true;
}

}  // namespace

// ---- Rigidbody2D ----------------------------------------------------------------------------

Rigidbody2D::Rigidbody2D(const Rigidbody2D& o)
    : Component(o),
      bodyType(o.bodyType),
      gravityScale(o.gravityScale),
      linearDrag(o.linearDrag),
      angularDrag(o.angularDrag),
      constraints(o.constraints),
      simulated(o.simulated) {}

// Reads the world's current value; the component keeps no velocity of its own.
Vec2 Rigidbody2D::velocity() const { return Physics().Velocity(body_); }
// A component without a body counts as not awake.
bool Rigidbody2D::IsAwake() const { return body_.Valid() && Physics().IsAwake(body_); }
void Rigidbody2D::SetVelocity(Vec2 v) { Physics().SetVelocity(body_, v); }
float Rigidbody2D::angularVelocity() const { return Physics().AngularVelocityDeg(body_); }
void Rigidbody2D::SetAngularVelocity(float degPerSec) {
  if (constraints & FreezeRotation) degPerSec = 0;  // Box2D would turn a fixed-rotation body anyway
  Physics().SetAngularVelocityDeg(body_, degPerSec);
}
void Rigidbody2D::AddForce(Vec2 force) { Physics().AddForce(body_, force); }

void Rigidbody2D::SetGravityScale(float g) {
  // The field is written before the call because the service is handed the component, not the new
  // value. The other field setters keep the same order.
  gravityScale = g;
  PhysicsService::Get().ApplyBodyFields(this);
}
void Rigidbody2D::SetKinematic(bool on) {
  // Turning kinematic off always gives a dynamic body, even if it was static before.
  SetBodyType(on ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}
void Rigidbody2D::SetBodyType(RigidbodyType2D t) {
  bodyType = t;
  PhysicsService::Get().ApplyBodyFields(this);
}
void Rigidbody2D::SetConstraints(int bits) {
  constraints = bits;
  PhysicsService::Get().ApplyBodyFields(this);
}
// Only records the target and reports the change; the body does not move during this call. A
// second call before the target is used replaces the first.
void Rigidbody2D::MovePosition(Vec2 p) {
  hasMoveTarget_ = true;
  moveTarget_ = p;
  PhysicsService::Get().MarkBodyChanged(this);
}
void Rigidbody2D::MoveRotation(float deg) {
  // Rotation has its own flag, so a turn can be requested without a move and the reverse.
  hasRotTarget_ = true;
  rotTarget_ = deg;
  PhysicsService::Get().MarkBodyChanged(this);
}
void Rigidbody2D::MarkChanged() { PhysicsService::Get().MarkBodyChanged(this); }
Vec2 Rigidbody2D::position() const {
  // Before a body exists the transform supplies the position.
  return body_.Valid() ? Physics().Position(body_) : transform().position().xy();
}

void Rigidbody2D::Awake() {
  InstallPhysics();
  PhysicsService::Get().EnsureBody(this);
}
void Rigidbody2D::OnEnable() {
  // The body is ensured before its enabled state is synced, since the state belongs to the body.
  PhysicsService::Get().EnsureBody(this);
  PhysicsService::Get().SyncBodyEnabled(this);
}
// Disabling only syncs the state; the body is released in OnDestroy.
void Rigidbody2D::OnDisable() { PhysicsService::Get().SyncBodyEnabled(this); }
void Rigidbody2D::OnDestroy() { PhysicsService::Get().ReleaseBody(this); }

// ---- ConstantForce2D ----------------------------------------------------------------------------

void ConstantForce2D::SetForce(Vec2 f) { force = f; }
void ConstantForce2D::OnEnable() {
  // Needed here too, as this component may be enabled before any body or collider has installed
  // the service.
  InstallPhysics();
  PhysicsService::Get().TrackForce(this);
}
void ConstantForce2D::OnDisable() {}  // the service skips a disabled force

// ---- Collider2D --------------------------------------------------------------------------------

Collider2D::Collider2D(const Collider2D& o)
    : Component(o),
      isTrigger(o.isTrigger),
      offset(o.offset),
      friction(o.friction),
      bounciness(o.bounciness),
      density(o.density) {}

Rigidbody2D* Collider2D::attachedRigidbody() const { return attached_.get(); }

void Collider2D::SetTrigger(bool on) {
  isTrigger = on;
  // Shapes that already exist switch at once; with no shapes built yet the loop does nothing.
  for (ColliderId id : ids_) Physics().SetTrigger(id, on);
  MarkChanged();  // the shape is rebuilt from its new digest, as for any field written
}
void Collider2D::MarkChanged() { PhysicsService::Get().MarkColliderChanged(this); }

// Covers the shape fields common to all colliders. A new field that affects Build has to be mixed
// in here or in the subclass, or a change to it leaves the digest the same.
uint64_t Collider2D::ShapeKey() const {
  return (KeyMix() << (isTrigger ? 1.0f : 0.0f) << offset << friction << bounciness << density).h;
}
uint64_t CircleCollider2D::ShapeKey() const { return (KeyMix{Collider2D::ShapeKey()} << radius).h; }
uint64_t BoxCollider2D::ShapeKey() const { return (KeyMix{Collider2D::ShapeKey()} << size).h; }
uint64_t PolygonCollider2D::ShapeKey() const { return (KeyMix{Collider2D::ShapeKey()} << points).h; }
uint64_t EdgeCollider2D::ShapeKey() const {
  // The loop flag counts because it can add a closing segment while the points stay the same.
  return (KeyMix{Collider2D::ShapeKey()} << points << (loop ? 1.0f : 0.0f)).h;
}

// The subclass checks call this first, so their own tests run only once the common fields are
// valid.
bool Collider2D::Validate(std::string& err) const {
  if (!Finite(offset)) { err = "offset must be finite numbers"; return false; }
  if (!Finite(friction) || friction < 0) { err = "friction must be a number >= 0"; return false; }
  if (!Finite(bounciness) || bounciness < 0 || bounciness > 1) { err = "bounciness must be within 0..1"; return false; }
  if (!Finite(density) || density < 0) { err = "density must be a number >= 0"; return false; }
  return true;
}

void Collider2D::Awake() {
  InstallPhysics();
  PhysicsService::Get().EnsureCollider(this);
}
void Collider2D::OnEnable() {
  PhysicsService::Get().EnsureCollider(this);
  PhysicsService::Get().SyncColliderEnabled(this);
}
// Keeps the shapes and only syncs their state; OnDestroy releases them.
void Collider2D::OnDisable() { PhysicsService::Get().SyncColliderEnabled(this); }
void Collider2D::OnDestroy() { PhysicsService::Get().ReleaseCollider(this); }

// Computed from the fields and the transform, not from the world, so it works before any shape is
// built.
Rect Collider2D::WorldBounds() const {
  const Transform& t = transform();
  std::vector<Vec2> pts;
  if (auto* c = dynamic_cast<const CircleCollider2D*>(this)) {
    Vec2 ctr = t.TransformPoint(offset);
    Vec3 s = t.lossyScale();
    // Uses the larger axis scale, as Build does. Radius 0.5 at scale (2, -3) gives r = 1.5 and
    // bounds 3 by 3.
    float r = c->radius * std::max(std::fabs(s.x), std::fabs(s.y));
    return {ctr.x - r, ctr.y - r, 2 * r, 2 * r};
  } else if (auto* b = dynamic_cast<const BoxCollider2D*>(this)) {
    Vec2 h = b->size * 0.5f;
    // Each corner is transformed on its own, so rotation is included: a 2 by 2 box turned 45
    // degrees has bounds about 2.83 wide.
    for (Vec2 k : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) pts.push_back(t.TransformPoint(offset + Scale(h, k)));
  } else if (auto* p = dynamic_cast<const PolygonCollider2D*>(this)) {
    for (Vec2 q : p->points) pts.push_back(t.TransformPoint(offset + q));
  } else if (auto* e = dynamic_cast<const EdgeCollider2D*>(this)) {
    for (Vec2 q : e->points) pts.push_back(t.TransformPoint(offset + q));
  }
  // A collider without points gets a zero-size rectangle at its offset, which also protects the
  // pts[0] access below.
  if (pts.empty()) {
    Vec2 c = t.TransformPoint(offset);
    return {c.x, c.y, 0, 0};
  }
  Vec2 lo = pts[0], hi = pts[0];
  for (Vec2 q : pts) {
    lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
    hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 Collider2D::WorldCenter() const {
  if (dynamic_cast<const CircleCollider2D*>(this) || dynamic_cast<const BoxCollider2D*>(this))
    return transform().TransformPoint(offset);
  // For point-based shapes this is the middle of the bounds, not the centroid: the triangle (0,0),
  // (2,0), (0,2) under an identity transform gives (1, 1).
  Rect r = WorldBounds();
  return {r.x + r.w * 0.5f, r.y + r.h * 0.5f};
}

bool Collider2D::OverlapPoint(Vec2 world) const {
  if (ids_.empty()) return false;
  // The world is asked only about this collider's layer, for example mask 8 for layer 3, and the
  // hits are then matched against its own ids.
  for (ColliderId id : Physics().OverlapPoint(world, static_cast<uint16_t>(1u << gameObject()->layer()), true))
    if (std::find(ids_.begin(), ids_.end(), id) != ids_.end()) return true;
  return false;
}

// ---- shapes -------------------------------------------------------------------------------------

bool CircleCollider2D::Validate(std::string& err) const {
  if (!Collider2D::Validate(err)) return false;
  if (!Finite(radius) || radius <= 0) { err = "radius must be a number > 0"; return false; }
  return true;
}

bool CircleCollider2D::Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) {
  // The shape stays a circle under uneven scale, so the larger axis decides its radius.
  float r = radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
  // ToBody scales, then rotates, then moves. Offset (1, 0) with scale (2, 1), rot 90 and off (0,
  // 5) goes to (2, 0), then (0, 2), and ends at (0, 7).
  ColliderId id = Physics().AddCircle(body, r, ToBody(offset, off, rot, scale), DescFor(*this), &err);
  // ids_ receives valid ids only, so a failed build adds nothing to it.
  if (!id.Valid()) return false;
  ids_.push_back(id);
  return true;
}

bool BoxCollider2D::Validate(std::string& err) const {
  if (!Collider2D::Validate(err)) return false;
  if (!Finite(size) || size.x <= 0 || size.y <= 0) { err = "size must be two numbers > 0"; return false; }
  return true;
}

bool BoxCollider2D::Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) {
  // A mirroring scale must not make the extents negative. Its sign still acts on the centre:
  // offset (1, 0) at scale (-2, 1) lands at (-2, 0) before rotation.
  Vec2 half{size.x * 0.5f * std::fabs(scale.x), size.y * 0.5f * std::fabs(scale.y)};
  ColliderId id = Physics().AddBox(body, half, ToBody(offset, off, rot, scale), rot, DescFor(*this), &err);
  if (!id.Valid()) return false;
  ids_.push_back(id);
  return true;
}

bool PolygonCollider2D::Validate(std::string& err) const {
  if (!Collider2D::Validate(err)) return false;
  size_t n = points.size();
  if (n < 3 || n > 8) { err = "a polygon needs 3 to 8 points, has " + std::to_string(n); return false; }
  if (!CheckPoints(points, err)) return false;
  // Convex and simple: every corner turns the same way and the turns add up to one round.
  float sign = 0, turning = 0, area = 0;
  for (size_t i = 0; i < n; ++i) {
    // The modulo wraps around, so the corners at the last and first points are tested as well.
    Vec2 a = points[i], b = points[(i + 1) % n], c = points[(i + 2) % n];
    Vec2 e1 = b - a, e2 = c - b;
    float cross = e1.x * e2.y - e1.y * e2.x;
    // Adds up twice the signed area; for a unit square the sum is 2 in size.
    area += a.x * b.y - b.x * a.y;
    // Compares neighbours only, including last with first; closer than about 1e-5 counts as
    // repeated.
    if (e1.SqrLength() < 1e-10f) { err = "polygon has repeated points"; return false; }
    // Points along a straight side are allowed; they have no turning direction and add nothing to
    // the sum.
    if (std::fabs(cross) < 1e-9f) continue;
    // The first real corner sets the direction, so both windings are accepted.
    if (sign == 0) sign = cross > 0 ? 1.0f : -1.0f;
    if ((cross > 0 ? 1.0f : -1.0f) != sign) { err = "polygon is not convex"; return false; }
    turning += std::atan2(cross, Vec2::Dot(e1, e2));
  }
  if (std::fabs(area) < 1e-6f) { err = "polygon has no area"; return false; }
  // A five-pointed star drawn in one stroke turns the same way at every corner, yet its turns add
  // up to 4 pi, so only this test refuses it. A unit square has four turns of pi/2, which make 2
  // pi.
  if (std::fabs(std::fabs(turning) - 2 * kPi) > 0.01f) { err = "polygon is not convex (it crosses itself)"; return false; }
  return true;
}

bool PolygonCollider2D::Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) {
  std::vector<Vec2> pts;
  pts.reserve(points.size());
  // The offset is added before ToBody, so it is scaled and rotated along with the points.
  for (Vec2 p : points) pts.push_back(ToBody(offset + p, off, rot, scale));
  ColliderId id = Physics().AddPolygon(body, pts, DescFor(*this), &err);
  if (!id.Valid()) return false;
  ids_.push_back(id);
  return true;
}

bool EdgeCollider2D::Validate(std::string& err) const {
  if (!Collider2D::Validate(err)) return false;
  size_t need = loop ? 3 : 2;
  if (points.size() < need) {
    err = std::string("an edge ") + (loop ? "loop" : "chain") + " needs at least " + std::to_string(need) + " points";
    return false;
  }
  if (!CheckPoints(points, err)) return false;
  // The pair of last and first point is not compared, since Build accepts a loop whose list
  // already ends where it starts.
  for (size_t i = 0; i + 1 < points.size(); ++i)
    if ((points[i + 1] - points[i]).SqrLength() < 1e-10f) { err = "edge has repeated neighbouring points"; return false; }
  return true;
}

// Edges are solid from both sides, as designers expect of a line: one two-sided edge per segment.
bool EdgeCollider2D::Build(BodyId body, Vec2 off, float rot, Vec2 scale, std::string& err) {
  std::vector<Vec2> pts;
  for (Vec2 p : points) pts.push_back(ToBody(offset + p, off, rot, scale));
  // Closes the loop only if the ends differ: three separate points become four and give three
  // segments. Reading front and back relies on the list not being empty, which Validate requires.
  if (loop && (pts.front() - pts.back()).SqrLength() > 1e-10f) pts.push_back(pts.front());
  ColliderDesc d = DescFor(*this);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    ColliderId id = Physics().AddEdge(body, pts[i], pts[i + 1], d, &err);
    if (!id.Valid()) return false;
    // Each segment has its own id, so one edge collider can hold many; those added before a
    // failing segment stay listed.
    ids_.push_back(id);
  }
  return true;
}

// ---- Physics2D ----------------------------------------------------------------------------------

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) { Physics().IgnoreLayerCollision(a, b, ignore); }
bool Physics2D::GetIgnoreLayerCollision(int a, int b) { return Physics().GetIgnoreLayerCollision(a, b); }

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 p, int layerMask) {
  return Colliders(Physics().OverlapPoint(p, Mask(layerMask), true));
}

Collider2D* Physics2D::OverlapPoint(Vec2 p, int layerMask) {
  std::vector<Collider2D*> all = OverlapPointAll(p, layerMask);
  // The list is in age order, so this picks the oldest collider at the point.
  return all.empty() ? nullptr : all.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> out;
  for (const RayHit& h : Physics().Raycast(origin, direction, distance, Mask(layerMask), true)) {
    Collider2D* c = ColliderFor(h.collider);
    if (!c) continue;
    bool seen = false;
    for (auto& o : out) seen = seen || o.collider == c;
    // Keeps the first hit reported for each collider, so an edge crossed at several segments
    // appears once.
    if (!seen) out.push_back({c, h.point, h.distance});
  }
  // By distance; colliders at the same distance (all of them for a point query) by age.
  std::vector<Collider2D*> cols;
  for (auto& h : out) cols.push_back(h.collider);
  // After sorting, the position in cols serves as the age rank. Each collider occurs there once,
  // so no two hits share a rank.
  PhysicsService::Get().SortByAge(cols);
  std::stable_sort(out.begin(), out.end(), [&](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    // Both iterators point into cols, so the smaller one belongs to the older collider.
    return std::find(cols.begin(), cols.end(), a.collider) < std::find(cols.begin(), cols.end(), b.collider);
  });
  return out;
}

RaycastHit2D Physics2D::Raycast(Vec2 origin, Vec2 direction, float distance, int layerMask) {
  std::vector<RaycastHit2D> all = RaycastAll(origin, direction, distance, layerMask);
  // A miss returns a default-constructed hit.
  return all.empty() ? RaycastHit2D{} : all.front();
}

Collider2D* Physics2D::ColliderFor(ColliderId id) {
  // Reverses the key that DescFor stored in the shape.
  return PhysicsService::FromKey(Physics().ColliderUserKey(id));
}

uint64_t Physics2D::StateHash() { return Physics().StateHash(); }

int Physics2D::NameToLayer(const std::string& name) { return LayerByName(name); }

void InstallPhysics() {
  static bool installed = false;
  // Runs on every call, as does the change notice; only the layer names below are set once per
  // process.
  Engine::Get().AddService(&PhysicsService::Get());
  Transform::SetChangeNotice(true);  // the service visits only what code moved
  if (installed) return;
  installed = true;
  // One set of layer names for the scene files and the physics world.
  for (int i = 0; i < PhysicsWorld::kLayerCount; ++i) Physics().SetLayerName(i, LayerName(i));
}

// ---- registration ---------------------------------------------------------------------------------

PF_REGISTER_COMPONENT(Rigidbody2D) {
  t.Field("bodyType", &Rigidbody2D::bodyType);
  t.Field("gravityScale", &Rigidbody2D::gravityScale);
  t.Field("linearDrag", &Rigidbody2D::linearDrag);
  t.Field("angularDrag", &Rigidbody2D::angularDrag);
  t.Field("constraints", &Rigidbody2D::constraints);
  t.Field("simulated", &Rigidbody2D::simulated);
  t.Validate([](const Rigidbody2D& rb, std::string& err) {
    // Checked as a plain number, because an enum field can hold a value that none of its names
    // stands for.
    int type = static_cast<int>(rb.bodyType);
    if (type < 0 || type > 2) { err = "bodyType must be 0 (dynamic), 1 (kinematic) or 2 (static)"; return false; }
    if (!Finite(rb.gravityScale)) { err = "gravityScale must be a finite number"; return false; }
    if (!Finite(rb.linearDrag) || rb.linearDrag < 0) { err = "linearDrag must be a number >= 0"; return false; }
    if (!Finite(rb.angularDrag) || rb.angularDrag < 0) { err = "angularDrag must be a number >= 0"; return false; }
    // The range 0 to 7 is exactly the set of sums of 1, 2 and 4; 5, for instance, is 1 + 4.
    if (rb.constraints < 0 || rb.constraints > 7) { err = "constraints must be a combination of 1, 2 and 4"; return false; }
    return true;
  });
}

PF_REGISTER_COMPONENT(ConstantForce2D) { t.Field("force", &ConstantForce2D::force); }

PF_REGISTER_COMPONENT(Collider2D) {
  t.Field("isTrigger", &Collider2D::isTrigger);
  t.Field("offset", &Collider2D::offset);
  t.Field("friction", &Collider2D::friction);
  t.Field("bounciness", &Collider2D::bounciness);
  t.Field("density", &Collider2D::density);
  // Uses the collider's own Validate, so its rules are written in one place.
  t.Validate([](const Collider2D& c, std::string& err) { return c.Validate(err); });
}

PF_REGISTER_COMPONENT(CircleCollider2D) {
  // Brings in the common collider registration, so only the radius is added here; the other shapes
  // do the same.
  t.Base<Collider2D>();
  t.Field("radius", &CircleCollider2D::radius);
}

PF_REGISTER_COMPONENT(BoxCollider2D) {
  t.Base<Collider2D>();
  t.Field("size", &BoxCollider2D::size);
}

PF_REGISTER_COMPONENT(PolygonCollider2D) {
  t.Base<Collider2D>();
  t.Field("points", &PolygonCollider2D::points);
}

PF_REGISTER_COMPONENT(EdgeCollider2D) {
  t.Base<Collider2D>();
  t.Field("points", &EdgeCollider2D::points);
  t.Field("loop", &EdgeCollider2D::loop);
}

}  // namespace pf
