#include "platform/physics/physics_service.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/core/log.h"

namespace pf {
namespace {

Vec2 Rotate(Vec2 v, float deg) {
  float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

constexpr int kFreezePosition = FreezePositionX | FreezePositionY;
constexpr int kFreezeAll = FreezePositionX | FreezePositionY | FreezeRotation;

// A dynamic body frozen on every axis cannot move: Box2D gets it as a kinematic body that
// stands still. As a dynamic one it would be pushed by whatever rests on it every step and put
// back, which keeps the pile on it (a fish under water) awake for ever. It still meets every
// dynamic body and reports those contacts; only kinematic and static ones pass it, as they
// cannot move it either.
BodyType ToWorld(RigidbodyType2D t, int constraints) {
  switch (t) {
    case RigidbodyType2D::Dynamic:
      return (constraints & kFreezeAll) == kFreezeAll ? BodyType::Kinematic : BodyType::Dynamic;
    case RigidbodyType2D::Kinematic: return BodyType::Kinematic;
    case RigidbodyType2D::Static: return BodyType::Static;
  }
  return BodyType::Dynamic;
}

// A shape is rebuilt when its object's scale drifts this far (relative) from the built one.
// Rebuilding ends and restarts the collider's contacts, so tiny drifts (a slowly shrinking
// drop) are left alone. A rebuilt shape also wakes its pool, which then settles again: a
// sleeping one waits for a larger drift (a pool of drops that shrink over their life, as
// steam drops do, would otherwise be woken every few seconds for a change of millimetres).
constexpr float kRescaleTolerance = 0.02f;
constexpr float kRescaleToleranceAsleep = 0.08f;

bool ScaleDrifted(Vec2 built, Vec2 now, float tolerance) {
  auto off = [tolerance](float a, float b) {
    float m = std::max(std::fabs(a), std::fabs(b));
    return m > 0 && std::fabs(a - b) > tolerance * m;
  };
  return off(built.x, now.x) || off(built.y, now.y);
}

bool IsLive(const GameObject* o) { return o && !o->IsDying() && !o->IsTemplate() && o->sceneId() != -1; }

// Objects told about a contact of `c`: its own and, for a collider on a child of a body,
// the body's object too.
int Receivers(Collider2D* c, GameObject* out[2]) {
  int n = 0;
  out[n++] = c->gameObject();
  if (Rigidbody2D* rb = c->attachedRigidbody())
    if (rb->gameObject() != c->gameObject()) out[n++] = rb->gameObject();
  return n;
}

bool HasContactHooks(const Component* c) {
  const TypeInfo* t = c->typeInfo();
  return !t || t->hasContactHooks;  // an unregistered type may have them
}

// Calls `call` on each enabled component of `o` as it was when the delivery began, skipping
// those whose contact hooks are Component's own (empty) ones. Runs for every contact begin
// (hundreds a step while a pool falls): no allocation for objects of up to eight components.
template <class Fn>
void Deliver(GameObject* o, Fn&& call) {
  constexpr size_t kInline = 8;
  Ref<Component> inlineComps[kInline];
  std::vector<Ref<Component>> more;
  size_t n = 0;
  for (auto& up : o->components()) {
    Component* c = up.get();
    if (c->IsDying() || !HasContactHooks(c)) continue;
    if (n < kInline) inlineComps[n] = c;
    else more.emplace_back(c);
    ++n;
  }
  Ref<GameObject> ro(o);
  for (size_t i = 0; i < n; ++i) {
    // A callback may destroy, switch off or remove anything: check again before each call.
    GameObject* g = ro.get();
    if (!g || g->IsDying() || !g->activeInHierarchy()) return;
    Component* c = (i < kInline ? inlineComps[i] : more[i - kInline]).get();
    // Still one of its components (not removed or marked for removal)?
    if (!c || !c->enabled() || c->gameObject() != g || c->IsDying()) continue;
    if (!call(c)) return;
  }
}

}  // namespace

PhysicsService& PhysicsService::Get() {
  static PhysicsService* s = new PhysicsService;
  return *s;
}

uint64_t PhysicsService::KeyOf(const Collider2D* c) {
  return (uint64_t{1} << 63) | (uint64_t{c->handleIndex() & 0x7fffffffu} << 32) | c->handleGeneration();
}

Collider2D* PhysicsService::FromKey(uint64_t key) {
  if (!(key >> 63)) return nullptr;
  auto index = static_cast<uint32_t>((key >> 32) & 0x7fffffffu);
  auto gen = static_cast<uint32_t>(key & 0xffffffffu);
  return dynamic_cast<Collider2D*>(HandleTable::Get().Lookup(index, gen));
}

size_t PhysicsService::BodyRecordCount() const {
  return bodies_.LiveCount();
}
size_t PhysicsService::ColliderRecordCount() const {
  return colliders_.LiveCount();
}

int PhysicsService::NewBodyRec() {
  const uint32_t i = bodies_.Acquire();
  bodies_[i] = BodyRec{};
  return static_cast<int>(i);
}

int PhysicsService::NewColliderRec() {
  const uint32_t i = colliders_.Acquire();
  colliders_[i] = ColliderRec{};
  return static_cast<int>(i);
}

// ---- bodies ---------------------------------------------------------------------------

void PhysicsService::EnsureBody(Rigidbody2D* rb) {
  if (!rb || rb->rec_ >= 0 || !IsLive(rb->gameObject())) return;
  Transform& t = rb->transform();
  BodyDesc d;
  d.type = ToWorld(rb->bodyType, rb->constraints);
  d.position = t.position().xy();
  d.angleDeg = t.rotation();
  d.gravityScale = rb->gravityScale;
  d.linearDamping = rb->linearDrag;
  d.angularDamping = rb->angularDrag;
  d.fixedRotation = (rb->constraints & FreezeRotation) != 0;
  d.enabled = rb->isActiveAndEnabled() && rb->simulated;
  d.userKey = rb->gameObject()->Key();
  std::string err;
  BodyId id = Physics().CreateBody(d, &err);
  if (!id.Valid()) {
    LogError("physics: " + rb->gameObject()->Path() + ": Rigidbody2D: " + err);
    return;
  }
  int i = NewBodyRec();
  BodyRec& r = bodies_[static_cast<size_t>(i)];
  r.rb = rb;
  r.id = id;
  r.type = rb->bodyType;
  r.gravityScale = rb->gravityScale;
  r.linearDrag = rb->linearDrag;
  r.angularDrag = rb->angularDrag;
  r.constraints = rb->constraints;
  r.enabled = d.enabled;
  rb->rec_ = i;
  rb->body_ = id;
  rb->gameObject()->AddNoticeWatcher(1);
  SetHeld(i, (r.constraints & kFreezePosition) != 0);
  MarkBody(i, kFields | kMoved);  // fields written right after AddComponent arrive at the first step
  if (recOfSlot_.size() <= id.slot) recOfSlot_.resize(id.slot + 1, -1);
  recOfSlot_[id.slot] = i;
  rb->lastWrittenPos_ = d.position;
  rb->lastWrittenRot_ = d.angleDeg;
  // Colliders that woke before this body (earlier components, or a body added at run
  // time) move onto it.
  Reattach(rb->gameObject());
}

void PhysicsService::ReleaseBody(Rigidbody2D* rb) {
  if (!rb || rb->rec_ < 0) return;
  int i = rb->rec_;
  BodyId id = bodies_[static_cast<size_t>(i)].id;
  std::vector<Collider2D*> orphans;
  colliders_.ForEachLive([&](uint32_t, ColliderRec& cr) {
    Collider2D* c = cr.col.get();
    if (c && c->attached_.get() == rb) orphans.push_back(c);
  });
  Physics().DestroyBody(id);  // its fixtures go with it
  if (id.slot < recOfSlot_.size()) recOfSlot_[id.slot] = -1;
  SetHeld(i, false);
  rb->gameObject()->AddNoticeWatcher(-1);
  bodies_[static_cast<size_t>(i)] = BodyRec{};
  bodies_.Release(static_cast<uint32_t>(i));
  rb->rec_ = -1;
  rb->body_ = {};
  for (Collider2D* c : orphans) {
    c->ids_.clear();
    c->attached_.reset();
    colliders_[static_cast<size_t>(c->rec_)].ids.clear();
    // A collider that stays behind attaches to the next body up, or to one of its own.
    if (IsLive(c->gameObject())) RebuildCollider(c);
  }
}

void PhysicsService::SyncBodyEnabled(Rigidbody2D* rb) {
  if (!rb || rb->rec_ < 0) return;
  BodyRec& r = bodies_[static_cast<size_t>(rb->rec_)];
  bool on = rb->isActiveAndEnabled() && rb->simulated && !rb->gameObject()->IsDying();
  if (on == r.enabled) return;
  r.enabled = on;
  Physics().SetBodyEnabled(r.id, on);
  if (on) {
    // Code may have moved it while it was off.
    Transform& t = rb->transform();
    Physics().SetTransform(r.id, t.position().xy(), t.rotation());
    // What held it up may have gone while it was off.
    Physics().SetAwake(r.id, true);
    rb->lastWrittenPos_ = t.position().xy();
    rb->lastWrittenRot_ = t.rotation();
    MarkBody(rb->rec_, kMoved);
  }
}

void PhysicsService::ApplyBodyFields(Rigidbody2D* rb) {
  if (!rb || rb->rec_ < 0) return;
  BodyRec& r = bodies_[static_cast<size_t>(rb->rec_)];
  PhysicsWorld& w = Physics();
  if (r.type != rb->bodyType || r.constraints != rb->constraints) {
    BodyType was = ToWorld(r.type, r.constraints), now = ToWorld(rb->bodyType, rb->constraints);
    r.type = rb->bodyType;
    if (now != was) w.SetType(r.id, now);
  }
  if (r.gravityScale != rb->gravityScale) {
    r.gravityScale = rb->gravityScale;
    w.SetGravityScale(r.id, r.gravityScale);
  }
  if (r.linearDrag != rb->linearDrag) {
    r.linearDrag = rb->linearDrag;
    w.SetLinearDamping(r.id, r.linearDrag);
  }
  if (r.angularDrag != rb->angularDrag) {
    r.angularDrag = rb->angularDrag;
    w.SetAngularDamping(r.id, r.angularDrag);
  }
  if (r.constraints != rb->constraints) {
    bool fixed = (rb->constraints & FreezeRotation) != 0;
    if (fixed != ((r.constraints & FreezeRotation) != 0)) {
      w.SetFixedRotation(r.id, fixed);
      if (fixed) w.SetAngularVelocityDeg(r.id, 0);
    }
    r.constraints = rb->constraints;
    SetHeld(rb->rec_, (r.constraints & kFreezePosition) != 0);
  }
  SyncBodyEnabled(rb);
}

// ---- colliders ------------------------------------------------------------------------

void PhysicsService::EnsureCollider(Collider2D* c) {
  if (!c || c->rec_ >= 0 || !IsLive(c->gameObject())) return;
  int i = NewColliderRec();
  colliders_[static_cast<size_t>(i)].col = c;
  colliders_[static_cast<size_t>(i)].age = nextAge_++;
  c->rec_ = i;
  c->gameObject()->AddNoticeWatcher(1);
  MarkCollider(i, kFields | kMoved);
  Build(c, colliders_[static_cast<size_t>(i)]);
}

void PhysicsService::Build(Collider2D* c, ColliderRec& recIn) {
  int recIndex = c->rec_;
  GameObject* o = c->gameObject();
  Transform& t = o->transform();
  Vec3 ls = t.lossyScale();
  Vec2 scale{ls.x, ls.y};
  recIn.builtScale = scale;
  recIn.builtKey = c->ShapeKey();
  recIn.drifting = false;
  std::string err;
  if (!c->Validate(err)) {
    LogError("physics: " + o->Path() + ": " + c->TypeName() + ": " + err + "; the collider has no shape");
    return;
  }
  Collider2D* outer = building_;
  building_ = c;
  Rigidbody2D* rb = o->GetComponentInParent<Rigidbody2D>();
  if (rb) EnsureBody(rb);  // may rebuild other colliders: `recIn` may move, use the index
  building_ = outer;
  ColliderRec& rec = colliders_[static_cast<size_t>(recIndex)];
  BodyId body;
  GameObject* bodyObj = o;
  if (rb && rb->body_.Valid()) {
    body = rb->body_;
    bodyObj = rb->gameObject();
    c->attached_ = rb;
  } else {
    c->attached_.reset();
    if (scale.x == 0 || scale.y == 0) return;  // squashed flat: no shape until it has a size again
    BodyDesc d;
    d.type = BodyType::Static;
    d.position = t.position().xy();
    d.angleDeg = t.rotation();
    d.enabled = c->isActiveAndEnabled();
    d.userKey = o->Key();
    body = Physics().CreateBody(d, &err);
    if (!body.Valid()) {
      LogError("physics: " + o->Path() + ": " + c->TypeName() + ": " + err);
      return;
    }
    rec.ownBody = body;
    rec.ownPos = d.position;
    rec.ownRot = d.angleDeg;
    c->ownBody_ = body;
  }
  if (scale.x == 0 || scale.y == 0) return;
  Transform& bt = bodyObj->transform();
  float bodyRot = bt.rotation();
  Vec2 off = Rotate(t.position().xy() - bt.position().xy(), -bodyRot);
  float rot = t.rotation() - bodyRot;
  c->ids_.clear();
  if (!c->Build(body, off, rot, scale, err)) {
    LogError("physics: " + o->Path() + ": " + c->TypeName() + ": " + err + "; the collider has no shape");
    for (ColliderId id : c->ids_) Physics().DestroyCollider(id);
    c->ids_.clear();
  }
  rec.ids = c->ids_;
}

void PhysicsService::DestroyFixtures(Collider2D* c, ColliderRec& rec) {
  for (ColliderId id : rec.ids) Physics().DestroyCollider(id);
  rec.ids.clear();
  if (rec.ownBody.Valid()) Physics().DestroyBody(rec.ownBody);
  rec.ownBody = {};
  if (c) {
    c->ids_.clear();
    c->ownBody_ = {};
    c->attached_.reset();
  }
}

void PhysicsService::ReleaseCollider(Collider2D* c) {
  if (!c || c->rec_ < 0) return;
  int i = c->rec_;
  DestroyFixtures(c, colliders_[static_cast<size_t>(i)]);
  colliders_[static_cast<size_t>(i)] = ColliderRec{};
  colliders_.Release(static_cast<uint32_t>(i));
  c->rec_ = -1;
  c->gameObject()->AddNoticeWatcher(-1);
}

void PhysicsService::RebuildCollider(Collider2D* c) {
  if (!c || c->rec_ < 0) return;
  int i = c->rec_;
  DestroyFixtures(c, colliders_[static_cast<size_t>(i)]);
  Build(c, colliders_[static_cast<size_t>(i)]);
}

void PhysicsService::Reattach(GameObject* root) {
  for (Collider2D* c : root->GetComponentsInChildren<Collider2D>(true)) {
    if (c->rec_ < 0 || c == building_) continue;
    Rigidbody2D* nearest = c->gameObject()->GetComponentInParent<Rigidbody2D>();
    if (nearest && !nearest->body_.Valid()) nearest = nullptr;
    if (nearest != c->attached_.get()) RebuildCollider(c);
  }
}

void PhysicsService::SyncColliderEnabled(Collider2D* c) {
  if (!c || c->rec_ < 0) return;
  ColliderRec& rec = colliders_[static_cast<size_t>(c->rec_)];
  bool on = c->isActiveAndEnabled() && !c->gameObject()->IsDying();
  if (on && rec.dirty) MarkCollider(c->rec_, 0);  // what changed while it was off
  for (ColliderId id : rec.ids) Physics().SetColliderEnabled(id, on);
  if (rec.ownBody.Valid() && Physics().IsBodyEnabled(rec.ownBody) != on) {
    Physics().SetBodyEnabled(rec.ownBody, on);
    if (on) {
      Transform& t = c->transform();
      rec.ownPos = t.position().xy();
      rec.ownRot = t.rotation();
      Physics().SetTransform(rec.ownBody, rec.ownPos, rec.ownRot);
      Physics().SetAwake(rec.ownBody, true);
    }
  }
}

void PhysicsService::SortByAge(std::vector<Collider2D*>& cols) const {
  auto age = [this](const Collider2D* c) {
    return c->rec_ >= 0 ? colliders_[static_cast<size_t>(c->rec_)].age : UINT64_MAX;
  };
  std::stable_sort(cols.begin(), cols.end(), [&](const Collider2D* a, const Collider2D* b) { return age(a) < age(b); });
}

void PhysicsService::TrackForce(ConstantForce2D* f) {
  for (auto& r : forces_)
    if (r.get() == f) return;
  forces_.emplace_back(f);
}

// ---- the step ---------------------------------------------------------------------------

void PhysicsService::MarkBody(int i, uint8_t bits) {
  if (i < 0) return;
  BodyRec& r = bodies_[static_cast<size_t>(i)];
  r.dirty |= bits;
  if (!r.queued) {
    r.queued = true;
    dirtyBodies_.push_back(i);
  }
}

void PhysicsService::MarkCollider(int i, uint8_t bits) {
  if (i < 0) return;
  ColliderRec& r = colliders_[static_cast<size_t>(i)];
  r.dirty |= bits;
  if (!r.queued) {
    r.queued = true;
    dirtyColliders_.push_back(i);
  }
}

void PhysicsService::MarkBodyChanged(Rigidbody2D* rb) {
  if (rb) MarkBody(rb->rec_, kFields);
}
void PhysicsService::MarkColliderChanged(Collider2D* c) {
  if (c) MarkCollider(c->rec_, kFields);
}

void PhysicsService::SetHeld(int i, bool held) {
  BodyRec& r = bodies_[static_cast<size_t>(i)];
  if (r.held == held) return;
  r.held = held;
  if (held) heldBodies_.push_back(i);
  else heldBodies_.erase(std::remove(heldBodies_.begin(), heldBodies_.end(), i), heldBodies_.end());
}

void PhysicsService::TakeNotices() {
  listed_.clear();
  Transform::TakeListed(listed_);
  for (auto& ref : listed_) {
    GameObject* root = ref.get();
    if (!root) continue;
    walk_.assign(1, root);
    while (!walk_.empty()) {
      GameObject* o = walk_.back();
      walk_.pop_back();
      for (GameObject* ch : o->transform().children()) walk_.push_back(ch);
      if (o->noticeWatchers() == 0) continue;
      for (auto& up : o->components()) {
        Component* c = up.get();
        if (auto* rb = dynamic_cast<Rigidbody2D*>(c)) MarkBody(rb->rec_, kFields | kMoved);  // kFields: dying switches it off
        else if (auto* col = dynamic_cast<Collider2D*>(c)) MarkCollider(col->rec_, kMoved);
      }
    }
  }
}

// One body before the step. `bits` says why it is looked at; 0 for a held body, which is
// looked at at every step while awake.
void PhysicsService::PushBody(BodyRec& r, uint8_t bits, float dt) {
  PhysicsWorld& w = Physics();
  Rigidbody2D* rb = r.rb.get();
  if (!rb) return;  // swept at unload
  ++work_.bodies;
  if (bits & kFields) ApplyBodyFields(rb);
  if (!r.enabled) return;  // switching it on again looks at its transform
  Transform& t = rb->transform();
  const bool untouched = !(bits & kMoved);
  const bool targets = rb->hasMoveTarget_ || rb->hasRotTarget_;
  // Nothing in the transform chain changed since we wrote it and the body sleeps: it has
  // not moved, its constraints hold, and there is nothing to tell Box2D.
  if (untouched && !targets && (r.constraints == 0 || !w.IsAwake(r.id))) return;
  Vec2 pos = untouched ? rb->lastWrittenPos_ : t.position().xy();
  float rot = untouched ? rb->lastWrittenRot_ : t.rotation();
  if (targets) {
    Vec2 target = rb->hasMoveTarget_ ? rb->moveTarget_ : w.Position(r.id);
    float angle = rb->hasRotTarget_ ? rb->rotTarget_ : w.AngleDeg(r.id);
    if (pos != rb->lastWrittenPos_ || rot != rb->lastWrittenRot_) w.SetTransform(r.id, pos, rot);
    w.MoveKinematic(r.id, target, angle, dt);
    rb->hasMoveTarget_ = rb->hasRotTarget_ = false;
  } else if (pos != rb->lastWrittenPos_ || rot != rb->lastWrittenRot_) {
    // Moved by code since we last wrote it: kinematic and static bodies follow their
    // transform, a dynamic one is teleported.
    w.SetTransform(r.id, pos, rot);
  }
  rb->lastWrittenPos_ = pos;
  rb->lastWrittenRot_ = rot;
  // Box2D keeps turning a fixed-rotation body that was given a spin. (Only a move target can
  // give one: the component's own setter and a change of constraints stop it, and Box2D
  // never spins a fixed-rotation body itself, so an awake body left alone is not looked at.)
  if ((r.constraints & FreezeRotation) && w.AngularVelocityDeg(r.id) != 0) w.SetAngularVelocityDeg(r.id, 0);
  if (r.constraints & kFreezePosition) {
    Vec2 v = w.Velocity(r.id), held = v;
    if (r.constraints & FreezePositionX) held.x = 0;
    if (r.constraints & FreezePositionY) held.y = 0;
    if (held != v) w.SetVelocity(r.id, held);
    r.preStepPos = w.Position(r.id);
  }
}

// One collider before the step: a shape whose fields or object scale changed is rebuilt, a
// collider's own static body follows its transform.
void PhysicsService::PushCollider(ColliderRec& rec, uint8_t bits) {
  PhysicsWorld& w = Physics();
  Collider2D* c = rec.col.get();
  if (!c) return;
  ++work_.colliders;
  if (!c->isActiveAndEnabled()) {
    rec.dirty |= bits;  // looked at when it is switched on again
    return;
  }
  if (!(bits & kMoved)) {
    if (c->ShapeKey() != rec.builtKey) Reshape(c, rec, rec.builtScale);
    return;
  }
  Transform& t = c->transform();
  Vec3 ls = t.lossyScale();
  float tolerance = kRescaleTolerance;
  if (Rigidbody2D* rb = c->attached_.get())
    if (w.Type(rb->body_) == BodyType::Dynamic && !w.IsAwake(rb->body_)) tolerance = kRescaleToleranceAsleep;
  if (ScaleDrifted(rec.builtScale, {ls.x, ls.y}, tolerance) || c->ShapeKey() != rec.builtKey) {
    Reshape(c, rec, {ls.x, ls.y});
    return;
  }
  const bool drifting = rec.builtScale != Vec2{ls.x, ls.y};
  if (drifting && !rec.drifting) drifting_.push_back(c->rec_);
  rec.drifting = drifting;
  if (!rec.ownBody.Valid()) return;
  Vec2 pos = t.position().xy();
  float rot = t.rotation();
  if (pos != rec.ownPos || rot != rec.ownRot) {
    // A static body moved away would leave sleeping bodies resting on thin air; as a
    // kinematic one (still immovable) its moves wake what it touches.
    if (w.Type(rec.ownBody) == BodyType::Static) w.SetType(rec.ownBody, BodyType::Kinematic);
    w.SetTransform(rec.ownBody, pos, rot);
    rec.ownPos = pos;
    rec.ownRot = rot;
  }
}

// Looks only at what changed: records marked by a setter or MarkChanged, records under
// objects that code moved (the transform change notice), bodies with a frozen position axis
// (held every step while awake) and new records. In record order, as Box2D hears of moves in
// the order they are made.
void PhysicsService::PushTransforms(float dt) {
  PhysicsWorld& w = Physics();
  work_ = {};
  ++step_;
  TakeNotices();
  // A drifted shape is looked at again once its body moved (and so may have woken).
  size_t kept = 0;
  for (int i : drifting_) {
    ColliderRec& rec = colliders_[static_cast<size_t>(i)];
    if (!colliders_.IsLive(static_cast<size_t>(i)) || !rec.drifting) continue;
    drifting_[kept++] = i;
    Collider2D* c = rec.col.get();
    Rigidbody2D* rb = c ? c->attached_.get() : nullptr;
    if (rb && rb->rec_ >= 0 && bodies_[static_cast<size_t>(rb->rec_)].writtenStep + 1 == step_) MarkCollider(i, kMoved);
  }
  drifting_.resize(kept);
  visit_.clear();
  visit_.insert(visit_.end(), dirtyBodies_.begin(), dirtyBodies_.end());
  visit_.insert(visit_.end(), heldBodies_.begin(), heldBodies_.end());
  dirtyBodies_.clear();
  std::sort(visit_.begin(), visit_.end());
  visit_.erase(std::unique(visit_.begin(), visit_.end()), visit_.end());
  for (int i : visit_) {
    if (!bodies_.IsLive(static_cast<size_t>(i))) continue;
    BodyRec& r = bodies_[static_cast<size_t>(i)];
    uint8_t bits = 0;
    if (r.queued) {
      bits = r.dirty;
      r.queued = false;
      r.dirty = 0;
    } else if (!r.held) {
      continue;  // released and reused meanwhile
    }
    PushBody(r, bits, dt);  // may mark records again (a re-enabled body): next step
  }
  visit_.clear();
  visit_.swap(dirtyColliders_);
  std::sort(visit_.begin(), visit_.end());
  visit_.erase(std::unique(visit_.begin(), visit_.end()), visit_.end());
  for (int i : visit_) {
    ColliderRec& rec = colliders_[static_cast<size_t>(i)];
    if (!colliders_.IsLive(static_cast<size_t>(i)) || !rec.queued) continue;
    uint8_t bits = rec.dirty;
    rec.queued = false;
    rec.dirty = 0;
    PushCollider(rec, bits);
  }
#ifndef NDEBUG
  CheckNothingMissed();
#endif
  forces_.erase(std::remove_if(forces_.begin(), forces_.end(), [](auto& r) { return !r.get(); }), forces_.end());
  for (auto& rf : forces_) {
    ConstantForce2D* f = rf.get();
    if (!f->isActiveAndEnabled() || f->gameObject()->IsDying()) continue;
    if (Rigidbody2D* rb = f->GetComponent<Rigidbody2D>()) w.AddForce(rb->body_, f->force);
  }
}

#ifndef NDEBUG
void PhysicsService::CheckNothingMissed() {
  auto fail = [](GameObject* o, const char* what) {
    LogError(std::string("physics: ") + o->Path() + ": " + what +
             " written without MarkChanged() after it woke; the world never heard of it");
    std::abort();
  };
  bodies_.ForEachLive([&](uint32_t, const BodyRec& r) {
    Rigidbody2D* rb = r.rb.get();
    if (r.queued || !rb) return;
    if (r.type != rb->bodyType || r.constraints != rb->constraints || r.gravityScale != rb->gravityScale ||
        r.linearDrag != rb->linearDrag || r.angularDrag != rb->angularDrag)
      fail(rb->gameObject(), "a Rigidbody2D field was");
    bool on = rb->isActiveAndEnabled() && rb->simulated && !rb->gameObject()->IsDying();
    if (on != r.enabled) fail(rb->gameObject(), "Rigidbody2D.simulated was");
  });
  colliders_.ForEachLive([&](uint32_t, const ColliderRec& rec) {
    if (rec.queued || rec.dirty) return;
    Collider2D* c = rec.col.get();
    if (c && c->isActiveAndEnabled() && c->ShapeKey() != rec.builtKey) fail(c->gameObject(), "a collider field was");
  });
}
#endif

void PhysicsService::Reshape(Collider2D* c, ColliderRec& rec, Vec2 scaleNow) {
  Reshaped r{c, {}};
  if (!rec.ids.empty()) {
    // What the old shape touches: everything within its bounding circle, widened by the
    // shrink and a margin for Box2D's contact slop.
    Rect b = c->WorldBounds();
    float grow = 1;
    for (int axis = 0; axis < 2; ++axis) {
      float was = std::fabs(axis ? rec.builtScale.y : rec.builtScale.x);
      float now = std::fabs(axis ? scaleNow.y : scaleNow.x);
      if (now > 0) grow = std::max(grow, was / now);
    }
    float radius = 0.5f * std::sqrt(b.w * b.w + b.h * b.h) * grow + 0.05f;
    for (ColliderId id : Physics().OverlapCircle({b.x + b.w * 0.5f, b.y + b.h * 0.5f}, radius))
      if (Collider2D* other = Physics2D::ColliderFor(id); other && other != c && reported_.contains(PairKey(c, other)))
        r.touching.push_back(other);
  }
  RebuildCollider(c);
  SyncColliderEnabled(c);
  if (!r.touching.empty()) reshaped_.push_back(std::move(r));
}

uint64_t PhysicsService::PairKey(const Collider2D* a, const Collider2D* b) {
  uint64_t x = KeyOf(a), y = KeyOf(b);
  if (x > y) std::swap(x, y);
  uint64_t h = x * 0x9E3779B97F4A7C15ull;
  h ^= y + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
  return h;
}

void PhysicsService::DropRepeatedTouches() {
  if (reshaped_.empty()) return;
  auto repeated = [this](const ContactEvent& e) {
    Collider2D* a = Physics2D::ColliderFor(e.a);
    Collider2D* b = Physics2D::ColliderFor(e.b);
    for (const Reshaped& r : reshaped_) {
      Collider2D* other = r.collider == a ? b : (r.collider == b ? a : nullptr);
      if (other && std::find(r.touching.begin(), r.touching.end(), other) != r.touching.end()) return true;
    }
    return false;
  };
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(), repeated), pending_.end());
  reshaped_.clear();
}

void PhysicsService::WriteBack() {
  PhysicsWorld& w = Physics();
  // A body that slept through the step has not moved: its transform holds what we wrote last.
  for (BodyId id : w.AwakeBodies()) {
    if (id.slot >= recOfSlot_.size() || recOfSlot_[id.slot] < 0) continue;  // not a Rigidbody2D's
    const auto rec = static_cast<size_t>(recOfSlot_[id.slot]);
    if (!bodies_.IsLive(rec)) continue;
    BodyRec& r = bodies_[rec];
    if (r.id != id || !r.enabled) continue;
    Rigidbody2D* rb = r.rb.get();
    if (!rb || r.type == RigidbodyType2D::Static) continue;
    Vec2 p = w.Position(r.id);
    if (r.constraints & kFreezePosition) {
      // Put back only what moved: a teleport wakes everything the body touches.
      Vec2 at = p, v = w.Velocity(r.id), held = v;
      if (r.constraints & FreezePositionX) { p.x = r.preStepPos.x; held.x = 0; }
      if (r.constraints & FreezePositionY) { p.y = r.preStepPos.y; held.y = 0; }
      if (p != at) w.SetTransform(r.id, p, w.AngleDeg(r.id));
      if (held != v) w.SetVelocity(r.id, held);
    }
    Transform& t = rb->transform();
    ++work_.writtenBack;
    r.writtenStep = step_;
    // Not listed as moved by code (children, if any, are). Kept as read back, so rounding
    // through parent transforms is not taken for a move by code.
    const Transform::Pose2D back = t.SetPoseUnlisted(p, w.AngleDeg(r.id));
    rb->lastWrittenPos_ = back.position;
    rb->lastWrittenRot_ = back.rotation;
  }
}

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) * 1e-6;
}

void PhysicsService::BeforeFixedStep(float dt) {
  const double t0 = timing_ ? ThreadCpuMs() : 0;
  PushTransforms(dt);
  Physics().Step(dt);
  WriteBack();
  pending_ = Physics().Events();
  DropRepeatedTouches();
  if (reported_.size() > 500000) reported_.clear();  // stale pairs of long-gone colliders
  pendingColliders_.clear();
  for (const ContactEvent& e : pending_) {
    Collider2D* a = Physics2D::ColliderFor(e.a);
    Collider2D* b = Physics2D::ColliderFor(e.b);
    if (a && b) reported_.insert(PairKey(a, b));
    pendingColliders_.push_back({a, b});
  }
  if (timing_) stepCpuMs_ += ThreadCpuMs() - t0;
}

void PhysicsService::AfterFixedStep() {
  const double t0 = timing_ ? ThreadCpuMs() : 0;
  dispatching_.swap(pending_);
  dispatchingColliders_.swap(pendingColliders_);
  for (size_t i = 0; i < dispatching_.size(); ++i) Dispatch(dispatching_[i], dispatchingColliders_[i]);
  dispatching_.clear();
  dispatchingColliders_.clear();
  if (timing_) stepCpuMs_ += ThreadCpuMs() - t0;
}

void PhysicsService::Dispatch(const ContactEvent& e, const EventColliders& found) {
  // What ColliderFor would give now, without looking the keys up again: a collider whose
  // world id died since (destroyed or rebuilt by an earlier callback) is no longer the one hit.
  Ref<Collider2D> ra = Physics().IsAlive(e.a) ? found.a : Ref<Collider2D>();
  Ref<Collider2D> rb = Physics().IsAlive(e.b) ? found.b : Ref<Collider2D>();
  if (!ra || !rb) return;
  auto side = [&](const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    GameObject* to[2];
    int n = Receivers(self.get(), to);
    Ref<GameObject> targets[2] = {to[0], n > 1 ? to[1] : nullptr};
    for (int k = 0; k < n; ++k) {
      GameObject* g = targets[k].get();
      if (!g) continue;
      Deliver(g, [&](Component* c) {
        Collider2D* me = self.get();
        Collider2D* it = other.get();
        if (!me || !it) return false;
        if (e.kind == ContactKind::Collision) {
          Collision2D col;
          col.otherObject = it->gameObject();
          col.otherCollider = it;
          col.collider = me;
          col.point = e.point;
          c->OnCollisionEnter2D(col);
        } else {
          c->OnTriggerEnter2D(it);
        }
        return true;
      });
    }
  };
  // Each side hears of the other collider (for a trigger: the trigger of what entered it, the
  // entering one of the trigger); the side that woke first is told first.
  auto age = [this](const Collider2D* c) { return c->rec_ >= 0 ? colliders_[static_cast<size_t>(c->rec_)].age : 0; };
  bool aFirst = age(ra.get()) <= age(rb.get());
  side(aFirst ? ra : rb, aFirst ? rb : ra);
  side(aFirst ? rb : ra, aFirst ? ra : rb);
}

// ---- engine notifications ------------------------------------------------------------------

void PhysicsService::OnComponentDestroyed(Component* c) {
  if (auto* rb = dynamic_cast<Rigidbody2D*>(c)) ReleaseBody(rb);
  else if (auto* col = dynamic_cast<Collider2D*>(c)) ReleaseCollider(col);
}

void PhysicsService::OnLayerChanged(GameObject* o) {
  for (Collider2D* c : o->GetComponents<Collider2D>()) {
    if (c->rec_ < 0) continue;
    for (ColliderId id : colliders_[static_cast<size_t>(c->rec_)].ids) Physics().SetLayer(id, o->layer());
  }
}

void PhysicsService::OnActiveChanged(GameObject* o) {
  for (Rigidbody2D* rb : o->GetComponents<Rigidbody2D>()) SyncBodyEnabled(rb);
  for (Collider2D* c : o->GetComponents<Collider2D>()) SyncColliderEnabled(c);
}

void PhysicsService::OnSceneUnloaded() {
  // Components end through OnComponentDestroyed; anything whose owner vanished without
  // it is taken down here.
  for (uint32_t i = 0; i < colliders_.size(); ++i) {
    ColliderRec& rec = colliders_[i];
    if (!colliders_.IsLive(i) || rec.col.get()) continue;
    DestroyFixtures(nullptr, rec);
    rec = ColliderRec{};
    colliders_.Release(i);
  }
  for (uint32_t i = 0; i < bodies_.size(); ++i) {
    BodyRec& r = bodies_[i];
    if (!bodies_.IsLive(i) || r.rb.get()) continue;
    Physics().DestroyBody(r.id);
    if (r.id.slot < recOfSlot_.size()) recOfSlot_[r.id.slot] = -1;
    SetHeld(static_cast<int>(i), false);
    r = BodyRec{};
    bodies_.Release(i);
  }
  pending_.clear();
  pendingColliders_.clear();
  reshaped_.clear();
  // An empty world starts afresh, so a scene played again steps exactly as the first time.
  if (Physics().BodyCount() == 0 && BodyRecordCount() == 0 && ColliderRecordCount() == 0) {
    Physics().Clear();
    reported_.clear();
    bodies_.Clear();
    recOfSlot_.clear();
    colliders_.Clear();
    dirtyBodies_.clear();
    dirtyColliders_.clear();
    heldBodies_.clear();
    drifting_.clear();
  }
}

}  // namespace pf
