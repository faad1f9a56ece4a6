#pragma once
// The engine service behind the physics components (physics.h): owns their
// bodies and colliders in the physics world, keeps bodies and transforms in step
// and hands the world's contact events to the components after each step.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/key_set.h"
#include "platform/core/slot_pool.h"
#include "platform/physics/physics.h"

namespace pf {

class PhysicsService : public EngineService {
 public:
  static PhysicsService& Get();

  // Component side (idempotent; safe for components that never woke).
  void EnsureBody(Rigidbody2D* rb);
  void ReleaseBody(Rigidbody2D* rb);
  void SyncBodyEnabled(Rigidbody2D* rb);
  void ApplyBodyFields(Rigidbody2D* rb);  // pushes the designer fields into the body now
  void EnsureCollider(Collider2D* c);
  void ReleaseCollider(Collider2D* c);
  void RebuildCollider(Collider2D* c);
  void SyncColliderEnabled(Collider2D* c);
  void TrackForce(ConstantForce2D* f);
  // Designer fields written directly: looked at in the next fixed step (see MarkChanged).
  void MarkBodyChanged(Rigidbody2D* rb);
  void MarkColliderChanged(Collider2D* c);

  // Marks a collider's user key so that ids of other users of the world never map back.
  static uint64_t KeyOf(const Collider2D* c);
  static Collider2D* FromKey(uint64_t key);

  // EngineService
  void BeforeFixedStep(float dt) override;
  void AfterFixedStep() override;
  void OnComponentDestroyed(Component* c) override;
  void OnLayerChanged(GameObject* o) override;
  void OnActiveChanged(GameObject* o) override;
  void OnSceneUnloaded() override;

  // Sorts colliders into the order they first woke in (rebuilding a shape keeps its place).
  void SortByAge(std::vector<Collider2D*>& cols) const;

  // CPU time of this thread spent in the physics of fixed steps (pushing transforms, the world
  // step, writing back, dispatching contacts), summed while timing is on; for benchmarks and
  // frame statistics. Off by default: reading the clock costs more than a sleeping level's step.
  void SetStepTiming(bool on) { timing_ = on; }
  double StepCpuMs() const { return stepCpuMs_; }
  void ResetStepCpu() { stepCpuMs_ = 0; }

  size_t BodyRecordCount() const;
  size_t ColliderRecordCount() const;

  // Records the last fixed step looked at before stepping (marked, moved or held) and the
  // bodies it wrote back: with nothing changed and everything asleep, all are zero.
  struct StepWork {
    size_t bodies = 0, colliders = 0, writtenBack = 0;
  };
  StepWork LastStepWork() const { return work_; }

 private:
  // Why a record is looked at in the next step.
  enum : uint8_t { kFields = 1, kMoved = 2 };
  struct BodyRec {
    bool queued = false;  // listed in dirtyBodies_
    bool held = false;    // a frozen position axis: listed in heldBodies_
    uint8_t dirty = 0;
    Ref<Rigidbody2D> rb;
    BodyId id;
    // What the body was last given, so field changes made without a setter still arrive.
    RigidbodyType2D type = RigidbodyType2D::Dynamic;
    float gravityScale = 1;
    float linearDrag = 0;
    float angularDrag = 0;
    int constraints = 0;
    bool enabled = true;
    Vec2 preStepPos;
    uint64_t writtenStep = 0;  // the step that last wrote it back
  };
  struct ColliderRec {
    bool queued = false;  // listed in dirtyColliders_
    uint8_t dirty = 0;    // kept while the collider is off, looked at when it is on again
    bool drifting = false;  // its object's scale is off the built one (within the tolerance)
    Ref<Collider2D> col;
    std::vector<ColliderId> ids;
    BodyId ownBody;
    Vec2 builtScale{1, 1};
    uint64_t builtKey = 0;
    uint64_t age = 0;  // wake order
    Vec2 ownPos;
    float ownRot = 0;
  };

  PhysicsService() = default;
  int NewBodyRec();
  int NewColliderRec();
  void Build(Collider2D* c, ColliderRec& rec);
  void DestroyFixtures(Collider2D* c, ColliderRec& rec);
  // Colliders in `root`'s subtree that should now attach to another body.
  void Reattach(GameObject* root);
  // An event's colliders, looked up once after the step.
  struct EventColliders {
    Ref<Collider2D> a, b;
  };
  void Dispatch(const ContactEvent& e, const EventColliders& found);
  void PushTransforms(float dt);
  void PushBody(BodyRec& r, uint8_t bits, float dt);
  void PushCollider(ColliderRec& rec, uint8_t bits);
  void WriteBack();
  void MarkBody(int i, uint8_t bits);
  void MarkCollider(int i, uint8_t bits);
  void SetHeld(int i, bool held);
  // Marks the records under every object code moved (the transform change notice).
  void TakeNotices();
#ifndef NDEBUG
  // Debug builds: every designer field still matches what the world was given, so no write
  // went unmarked.
  void CheckNothingMissed();
#endif

  SlotPool<BodyRec> bodies_;
  std::vector<int> recOfSlot_;  // world body slot -> index in bodies_, -1 for bodies not ours
  SlotPool<ColliderRec> colliders_;
  std::vector<Ref<ConstantForce2D>> forces_;
  std::vector<int> dirtyBodies_, dirtyColliders_, heldBodies_, visit_;
  // Colliders whose scale drifted within the tolerance: looked at again after their body
  // moved, as the tolerance shrinks once it is awake.
  std::vector<int> drifting_;
  uint64_t step_ = 0;
  std::vector<Ref<GameObject>> listed_;
  std::vector<GameObject*> walk_;
  StepWork work_;
  std::vector<ContactEvent> pending_;
  std::vector<ContactEvent> dispatching_;  // pending_ while it is dispatched (kept for its capacity)
  std::vector<EventColliders> pendingColliders_, dispatchingColliders_;  // beside pending_, dispatching_
  // A shape rebuilt for a new size or field value, with the colliders it was touching then
  // (overlapping, and reported as touching before): Box2D reports those touches again, and
  // they are not new.
  struct Reshaped {
    Collider2D* collider;
    std::vector<Collider2D*> touching;
  };
  void Reshape(Collider2D* c, ColliderRec& rec, Vec2 scaleNow);
  void DropRepeatedTouches();
  std::vector<Reshaped> reshaped_;
  static uint64_t PairKey(const Collider2D* a, const Collider2D* b);
  KeySet reported_;  // collider pairs whose touch was reported
  bool timing_ = false;
  double stepCpuMs_ = 0;
  Collider2D* building_ = nullptr;
  uint64_t nextAge_ = 1;  // the collider being built (its body may wake meanwhile)
};

}  // namespace pf
