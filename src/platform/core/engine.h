#pragma once
// platform/core: the engine (objects, components, scenes, the frame), the component registry
// and field traits, values, layers, the log, frame time and sequences, run state, the scene loader.
//
// The scene engine: objects, transforms, components, scenes and the frame. The
// component registry is in registry.h, designer field types in field_traits.h.
//
// Rules for changes made while the engine iterates (in a hook, a sequence, a
// delayed call or a contact callback):
//  * Objects and components added during a pass are first called on the next
//    pass (their Awake/OnEnable run at once when they are created active; Start
//    and Update come with the next Update pass).
//  * Destroy(obj, delay) only marks the object dying; it stays in place and is
//    still found by handles until the flush at the very end of the frame, which
//    runs OnDisable/OnDestroy, frees its physics body and ends its sequences,
//    delayed calls and tweens. A dying object gets no further frame, physics or
//    contact calls.
//  * SetActive takes effect at once (OnEnable/OnDisable are called inside the
//    call); sequences of a deactivated component end, their frames are freed
//    after the current resume returns.
//  * LoadScene is requested now and happens at the end of the frame, after the
//    destroy flush. Objects marked DontDestroyOnLoad survive; everything else
//    ends with the scene, with its sequences, delayed calls and tweens.
//  * Contact and trigger events are collected during the physics step and
//    dispatched after it, skipping objects that died meanwhile.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/layers.h"
#include "platform/core/object.h"
#include "platform/core/registry.h"
#include "platform/core/time.h"
#include "platform/core/types.h"
#include "platform/core/var.h"

namespace pf {

class GameObject;
class Component;
class Collider2D;
struct TypeInfo;

struct Collision2D {
  GameObject* otherObject = nullptr;   // the object hit
  Collider2D* otherCollider = nullptr; // its collider
  Collider2D* collider = nullptr;      // our own collider
  Vec2 point;                          // a contact point (world)
};

// ---- Transform -----------------------------------------------------------------

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p);
  float localRotation() const { return localRotation_; }  // degrees about z
  void SetLocalRotation(float deg);
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s);

  Vec3 position() const;  // world
  Vec2 position2D() const;  // world x, y (the same values, without working out z)
  float positionZ() const;  // world z (without working out x, y)
  void SetPosition(Vec3 p);
  float rotation() const;  // world, degrees
  void SetRotation(float deg);
  Vec3 lossyScale() const;
  Vec2 right() const;  // world direction of local +x
  Vec2 up() const;

  Vec2 TransformPoint(Vec2 local) const;      // local -> world
  Vec2 InverseTransformPoint(Vec2 world) const;

  GameObject* parent() const { return parent_; }
  // Keeps the world position when `keepWorld`; a null parent makes it a root of its scene.
  void SetParent(GameObject* p, bool keepWorld = true);
  const std::vector<GameObject*>& children() const { return children_; }
  GameObject* Find(const std::string& childPath) const;  // "a/b/c" below this object
  // Loader only: links a tree that is not live yet.
  void SetParentDetached(GameObject* p);
  GameObject* owner() const { return owner_; }
  // Changes whenever this transform or an ancestor is set or re-parented: lets a
  // service tell "moved by code" from "as I left it" without working out positions.
  // Every change stamps the transform from one global clock, so the newest stamp
  // along the chain changes exactly when something in it did.
  uint64_t ChainVersion() const;

  // Change notice: while it is on, setting a transform (or re-parenting it, or destroying
  // its object) lists its object once until a service takes the list; a listed object
  // stands for its whole subtree, whose world transforms moved with it. Lets a service visit
  // only what code moved instead of checking every object at every step.
  static void SetChangeNotice(bool on);
  // Moves the listed objects into `out` (appended; dead ones come out as null refs).
  static void TakeListed(std::vector<Ref<GameObject>>& out);
  // Sets the world x, y and rotation (world z kept) without listing this object (children,
  // if any, are still listed: their world transforms moved): for a service writing back what
  // it simulated itself. Returns the world x, y and rotation read back through the parents
  // (their rounding may part them from what was given), working the parents' chain out once.
  struct Pose2D {
    Vec2 position;
    float rotation = 0;
  };
  Pose2D SetPoseUnlisted(Vec2 p, float deg);
  // Lists the object as if its transform had been set.
  void List();

 private:
  friend class GameObject;
  friend class Engine;
  void Touch();
  GameObject* owner_;
  uint64_t version_ = 1;
  bool listed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Vec3 localPosition_;
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
};

// ---- GameObject ------------------------------------------------------------------

class GameObject : public Object {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject() override;
  GameObject(const GameObject&) = delete;

  std::string name;
  std::string tag;

  int layer() const { return layer_; }
  void SetLayer(int layer);  // 0..15; services are told

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  bool IsDying() const { return dying_; }
  bool IsTemplate() const { return template_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  // Loader only: builds a tree that is not live yet (no lifecycle calls, no notifications).
  Component* AddComponentDetached(const TypeInfo* type);
  void SetLayerDetached(int layer) { layer_ = layer; }
  void SetActiveDetached(bool on) { activeSelf_ = on; }

  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDying(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsComponentDying(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first. Inactive objects are skipped unless asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (GameObject* ch : transform_.children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->transform_.parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  bool CompareTag(const std::string& t) const { return tag == t; }
  // Object path from its scene root, "Root/Child/Leaf".
  std::string Path() const;
  int sceneId() const { return sceneId_; }
  // Components of this object that a service follows through the transform change notice
  // (so walks of a listed subtree look only at objects that have any).
  int noticeWatchers() const { return noticeWatchers_; }
  void AddNoticeWatcher(int delta) { noticeWatchers_ += delta; }
  uint64_t Key() const { return (uint64_t(handleIndex()) << 32) | handleGeneration(); }

 private:
  friend class Engine;
  friend class Transform;
  friend class Component;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !template_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (GameObject* ch : transform_.children_) ch->CollectInChildren<T>(out, includeInactive);
  }
  static bool IsComponentDying(const Component* c);
  void Attach(std::unique_ptr<Component> c);
  void UpdateHierarchyActive(bool parentActive, bool lifecycle);

  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool dying_ = false;
  bool template_ = false;
  bool live_ = false;  // lifecycle running (created in a live scene, not still loading)
  int sceneId_ = 0;
  int noticeWatchers_ = 0;
};

// ---- Component ---------------------------------------------------------------------

class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  ~Component() override = default;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnCollisionEnter2D(const Collision2D&) {}
  virtual void OnTriggerEnter2D(Collider2D*) {}
  virtual void OnParticleCollision(GameObject*) {}

  GameObject* gameObject() const { return object_; }
  Transform& transform() const { return object_->transform(); }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  void SetEnabledDetached(bool on) { enabled_ = on; }
  bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
  // Destroyed (itself or its object) and waiting for the end-of-frame flush.
  bool IsDying() const { return dying_ || (object_ && object_->IsDying()); }
  // Destroyed itself (not by its object), waiting for the flush: what GetComponents skips.
  bool IsDestroyedItself() const { return dying_; }
  const TypeInfo* typeInfo() const;
  std::string TypeName() const;

  template <class T>
  T* GetComponent() const { return object_->GetComponent<T>(); }

  // Timed sequences owned by this component.
  uint64_t StartSequence(Sequence seq, std::string name = {});
  void StopSequence(uint64_t id);
  // Named delayed calls; `op` may also be a registered operation name (InvokeOp).
  // A call whose owner was destroyed (or is dying this frame) never fires. Unlike
  // sequences, calls are not tied to activity: they still fire while the owner's
  // object is inactive or the component disabled (a hidden page gets its call).
  void Invoke(const std::string& name, double delay, std::function<void()> fn);
  void InvokeOp(const std::string& op, double delay);
  // The same on the real clock: goes on while the game is paused (time scale 0).
  void InvokeRealtime(const std::string& name, double delay, std::function<void()> fn);
  void InvokeRepeating(const std::string& name, double delay, double rate, std::function<void()> fn);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledDelivered_ = false;  // OnEnable delivered, OnDisable owed
  bool dying_ = false;
  mutable const TypeInfo* type_ = nullptr;
};

// ---- Engine ----------------------------------------------------------------------------

// A platform service that takes part in the frame (physics, tweens, particles, audio).
class EngineService {
 public:
  // Where a service's AfterUpdate runs in the frame (see Engine::Frame); services of
  // one phase run in the order they were installed.
  enum class Phase { Tweens, Particles, Late };

  virtual ~EngineService() = default;
  virtual Phase phase() const { return Phase::Late; }
  virtual void BeforeFixedStep(float /*dt*/) {}  // after FixedUpdate, e.g. the physics step
  virtual void AfterFixedStep() {}               // dispatch queued contact events
  virtual void AfterUpdate(float /*dt*/) {}      // after sequences, in phase order
  virtual void OnObjectDestroyed(GameObject*) {}
  virtual void OnComponentDestroyed(Component*) {}
  virtual void OnLayerChanged(GameObject*) {}
  virtual void OnActiveChanged(GameObject*) {}
  virtual void OnSceneUnloaded() {}
};

class AsyncLoad {
 public:
  float progress = 0;
  bool isDone = false;
  bool failed = false;
};

class Engine {
 public:
  static Engine& Get();

  // One frame of `realDt` seconds of (simulated or wall) time. The order of a frame,
  // written here once:
  //   1. input: the input hook (host events or the timed script into Input(), pointer routing)
  //   2. fixed steps of scaled time (Time().fixedDeltaTime each, at most
  //      maxFixedStepsPerFrame): FixedUpdate, the physics step, then contact and trigger
  //      callbacks
  //   3. Start (a component's first pass) and Update
  //   4. delayed calls (game time, real time, repeating)
  //   5. sequences
  //   6. tweens (world tweens on game time, interface tweens on the real clock)
  //   7. particles: emitted from where Update and tweens left their emitters, then moved
  //   8. other services (audio clocks, advert events)
  //   9. draw: the render hook (the window host draws and presents here)
  //  10. destroy flush: Destroy calls that came due (OnDisable, OnDestroy, bodies freed)
  //  11. the pending scene load
  // So a frame draws what Update, sequences and tweens made of it, objects destroyed in
  // it are still drawn once, and a loaded scene is first drawn by the next frame.
  void Frame(float realDt);

  // Objects
  GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
  GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr);
  GameObject* Instantiate(GameObject* original, Vec3 position, float rotation, GameObject* parent = nullptr);
  void Destroy(GameObject* obj, float delay = 0);
  void Destroy(Component* c);
  void DontDestroyOnLoad(GameObject* obj);
  GameObject* Find(const std::string& nameOrPath) const;  // active objects only
  std::vector<GameObject*> Roots() const;                 // live scene roots, in order
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (GameObject* r : Roots())
      if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (GameObject* r : Roots())
      for (auto* t : r->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }
  void ForEachObject(const std::function<void(GameObject*)>& fn) const;

  // Scenes
  void LoadScene(const std::string& name);
  std::shared_ptr<AsyncLoad> LoadSceneAsync(const std::string& name);
  // Loads at once (hosts and tests); false with LastError() on a bad asset.
  bool LoadSceneNow(const std::string& name);
  const std::string& ActiveSceneName() const { return sceneName_; }
  // Scenes loaded so far: tells a reload of the same scene from no load at all.
  uint64_t SceneLoadCount() const { return sceneLoads_; }
  const std::string& LastError() const { return lastError_; }
  bool HasFatalError() const { return fatal_; }
  void ClearFatalError() { fatal_ = false; }

  // Resources: templates loaded by path from assets/prefabs (never live).
  GameObject* LoadResource(const std::string& path);
  std::string AssetDir() const { return assetDir_; }
  void SetAssetDir(const std::string& d) { assetDir_ = d; }
  std::string AssetPath(const std::string& relative) const { return assetDir_ + "/" + relative; }

  void AddService(EngineService* s);
  // Called from Frame() in the draw and input phases.
  void SetRenderHook(std::function<void()> fn) { renderHook_ = std::move(fn); }
  const std::function<void()>& RenderHook() const { return renderHook_; }
  void SetInputHook(std::function<void()> fn) { inputHook_ = std::move(fn); }
  // Called by every scene load after the old scene has ended and before the new one goes live
  // (its first Awake): the one moment a load's starting state can be taken, or put back.
  void SetSceneLiveHook(std::function<void(const std::string& scene)> fn) { sceneLiveHook_ = std::move(fn); }

  // Ends every scene and template, pending loads, sequences and delayed calls, and
  // restarts the frame clock: at shutdown, and where a test leaves a scene.
  void Reset();
  // Reset() and every registered static put back (run_state.h), input cleared: the
  // hosts call it when a run starts, tests in SetUp, so each run starts like the first.
  void StartRun();
  size_t ObjectCount() const { return objects_.size(); }

  // Internal: used by GameObject, the loader.
  // Objects or components came or went, or their activity changed: the pass lists go stale.
  void MarkStructureChanged() { ++structureVersion_; }
  // Changes whenever objects or components come or go, change activity or move in the
  // hierarchy: a list of objects made at one version stays valid (no dangling pointers,
  // scene order kept) while it lasts. Enabled flags and dying marks must still be checked.
  uint64_t StructureVersion() const { return structureVersion_; }
  void NotifyLayerChanged(GameObject* o);
  void NotifyActiveChanged(GameObject* o);
  GameObject* CreateDetached(const std::string& name, int sceneId, bool isTemplate);
  void GoLive(GameObject* root);  // runs Awake/OnEnable for a finished tree
  void GoLive(const std::vector<GameObject*>& roots);
  void AddRoot(GameObject* o);
  void RemoveRoot(GameObject* o);
  void ReportAssetError(const std::string& msg);
  void DestroyDetachedTree(GameObject* root);  // a tree that never went live
  int LiveSceneId() const { return liveSceneId_; }
  static constexpr int kPersistentScene = 1;
  static constexpr int kTemplateScene = 2;

 private:
  Engine();
  // Starts what has not started yet, then runs FixedUpdate (or Update) on every active
  // component of the pass.
  template <bool kFixed>
  void RunPass();
  void RunFixedStep(float dt);
  void RunUpdate();
  void FlushDestroys();
  void DestroyNow(GameObject* o);
  void UnloadLiveScene();
  bool BuildScene(const std::string& name, int sceneId, std::vector<GameObject*>& roots);
  // Live components that need `hook` this pass (or have not started yet).
  void CollectComponents(std::vector<Component*>& out, bool fixed) const;
  // The components of a pass, collected again only after the set of objects, components,
  // their activity or a first Start changed (a settled level changes none of these).
  const std::vector<Component*>& PassComponents(bool fixed);
  GameObject* CopyTree(GameObject* src, GameObject* parent, std::vector<std::pair<Object*, Object*>>& map);
  struct PassList {
    uint64_t version = 0;
    std::vector<Component*> components;
  };
  PassList fixedPass_, updatePass_;
  uint64_t structureVersion_ = 1;
  bool objectsToRemove_ = false;  // DestroyNow marked objects for the flush to free

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;  // all scenes, creation order
  std::vector<EngineService*> services_;
  struct PendingDestroy {
    Ref<GameObject> obj;
    double due;
  };
  std::vector<PendingDestroy> pendingDestroys_;
  std::vector<Ref<Component>> pendingComponentDestroys_;
  std::unordered_map<std::string, GameObject*> resources_;
  std::string pendingScene_;
  std::shared_ptr<AsyncLoad> pendingAsync_;
  int asyncFrames_ = 0;
  std::string asyncScene_;
  std::string sceneName_;
  uint64_t sceneLoads_ = 0;
  std::string lastError_;
  bool fatal_ = false;
  int liveSceneId_ = 10;
  std::string assetDir_;
  double fixedAccumulator_ = 0;
  std::function<void()> renderHook_;
  std::function<void()> inputHook_;
  std::function<void(const std::string&)> sceneLiveHook_;
};


// Parses a scene object tree (the loader's format) from JSON text; used by the
// loader and by tests. Returns the roots, or null roots and `err` set.
bool BuildObjectsFromJson(const std::string& jsonText, const std::string& file, int sceneId, bool isTemplate,
                          std::vector<GameObject*>& roots, std::string& err);

// A check of a whole scene once it is built (every object and reference in place), for rules
// no single component can see, such as totals over a level. A check that fails refuses the load
// with its `err`, as a bad field does. Registered once, at static initialisation.
using SceneCheck = std::function<bool(const std::vector<GameObject*>& roots, std::string& err)>;
void RegisterSceneCheck(SceneCheck check);

// Convenience free functions used everywhere in game code.
inline Engine& engine() { return Engine::Get(); }
inline void Destroy(GameObject* o, float delay = 0) { Engine::Get().Destroy(o, delay); }
inline GameObject* Instantiate(GameObject* o, GameObject* parent = nullptr) { return Engine::Get().Instantiate(o, parent); }

}  // namespace pf

// Field types refer to the classes above.
#include "platform/core/field_traits.h"  // IWYU pragma: export
