#pragma once
// The scene engine: objects, transforms, components, scenes, the component
// registry and the frame.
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

#include "platform/object.h"
#include "platform/time.h"
#include "platform/types.h"
#include "platform/var.h"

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

 private:
  friend class GameObject;
  friend class Engine;
  void Touch();
  GameObject* owner_;
  uint64_t version_ = 1;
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
  Component* AddComponentByName(const std::string& type);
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
  const TypeInfo* typeInfo() const;
  std::string TypeName() const;

  template <class T>
  T* GetComponent() const { return object_->GetComponent<T>(); }

  // Timed sequences owned by this component.
  uint64_t StartSequence(Sequence seq, std::string name = {});
  void StopSequence(uint64_t id);
  void StopSequences(const std::string& name);
  void StopAllSequences();
  // Named delayed calls; `op` may also be a registered operation name (InvokeOp).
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

// ---- Registry ------------------------------------------------------------------------

struct FieldContext;

struct FieldInfo {
  std::string name;
  // Sets the field from a designer value; false and `err` on a bad value.
  std::function<bool(Component&, const Var&, FieldContext&, std::string& err)> set;
  std::function<Var(const Component&)> get;
  // Remaps references held by the field (deep copy); null when the field holds none.
  std::function<void(Component&, const std::function<Object*(Object*)>&)> remap;
};

enum class OpArg { None, Int, Bool, Float, String, Component };

struct OpInfo {
  std::string name;
  OpArg arg = OpArg::None;
  std::function<void(Component&, const Var&, Component*)> call;
  // OpArg::Component: whether a component is of the type the operation takes (button bindings pick it).
  std::function<bool(const Component*)> accepts = nullptr;
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::type_index baseType = typeid(void);
  bool hasBase = false;
  std::function<std::unique_ptr<Component>()> create;
  std::function<std::unique_ptr<Component>(const Component&)> clone;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  // Checks a component once the loader has set its fields (references are not bound yet);
  // false with `err` fails the load. Inherited from the base type when not set.
  std::function<bool(const Component&, std::string& err)> validate;
  bool merged = false;
  // Whether the type overrides the per-frame hooks: the frame skips those that don't.
  bool hasUpdate = true;
  bool hasFixedUpdate = true;

  const FieldInfo* FindField(const std::string& n) const;
  const OpInfo* FindOp(const std::string& n) const;
};

class Registry {
 public:
  static Registry& Get();
  TypeInfo& Add(const std::string& name, std::type_index t);
  const TypeInfo* Find(const std::string& name);
  const TypeInfo* Find(std::type_index t);
  std::vector<std::string> TypeNames() const;

  // Statics of the game's classes, by "Class.member", for state dumps.
  void AddStatic(const std::string& name, std::function<Var()> get);
  const std::vector<std::pair<std::string, std::function<Var()>>>& Statics() const { return statics_; }

 private:
  void Merge(TypeInfo& t);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
  std::vector<std::pair<std::string, std::function<Var()>>> statics_;
};

// How a designer value becomes a field value (and back, for dumps).
struct FieldContext {
  std::string file;
  std::string jsonPath;
  // Resolves an object path written in the file; null when missing.
  std::function<GameObject*(const std::string& path)> resolve;
  // Runs after every object of the file exists; returns false with `err` set to fail the load.
  std::function<void(std::function<bool(std::string& err)>)> defer;
};

template <class T, class = void>
struct FieldTraits;  // specialised below for every supported field type

std::string ObjectPathForDump(const GameObject* o);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    // Bound lazily by type: registration order across files is not fixed.
    info_.baseType = typeid(B);
    info_.hasBase = true;
    return *this;
  }

  template <class M, class C>
  TypeBuilder& Field(const std::string& name, M C::*member) {
    static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>);
    FieldInfo f;
    f.name = name;
    f.set = [member](Component& c, const Var& v, FieldContext& ctx, std::string& err) {
      return FieldTraits<M>::Set(static_cast<C&>(c).*member, v, ctx, err);
    };
    f.get = [member](const Component& c) { return FieldTraits<M>::Get(static_cast<const C&>(c).*member); };
    if constexpr (FieldTraits<M>::kHasRefs) {
      f.remap = [member](Component& c, const std::function<Object*(Object*)>& map) {
        FieldTraits<M>::Remap(static_cast<C&>(c).*member, map);
      };
    }
    info_.fields.push_back(std::move(f));
    return *this;
  }

  // A load-time check of the designer values: false with `err` fails the load.
  TypeBuilder& Validate(std::function<bool(const T&, std::string& err)> fn) {
    info_.validate = [fn](const Component& c, std::string& err) { return fn(static_cast<const T&>(c), err); };
    return *this;
  }

  template <class C>
  TypeBuilder& Op(const std::string& name, void (C::*fn)()) {
    info_.ops.push_back({name, OpArg::None, [fn](Component& c, const Var&, Component*) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  template <class C>
  TypeBuilder& Op(const std::string& name, Sequence (C::*fn)()) {
    info_.ops.push_back({name, OpArg::None, [fn](Component& c, const Var&, Component*) {
                           c.StartSequence((static_cast<C&>(c).*fn)());
                         }});
    return *this;
  }
  template <class C>
  TypeBuilder& Op(const std::string& name, void (C::*fn)(int)) {
    info_.ops.push_back({name, OpArg::Int, [fn](Component& c, const Var& a, Component*) {
                           (static_cast<C&>(c).*fn)(static_cast<int>(a.AsInt()));
                         }});
    return *this;
  }
  template <class C>
  TypeBuilder& Op(const std::string& name, void (C::*fn)(bool)) {
    info_.ops.push_back({name, OpArg::Bool, [fn](Component& c, const Var& a, Component*) {
                           (static_cast<C&>(c).*fn)(a.AsBool());
                         }});
    return *this;
  }
  template <class C>
  TypeBuilder& Op(const std::string& name, void (C::*fn)(float)) {
    info_.ops.push_back({name, OpArg::Float, [fn](Component& c, const Var& a, Component*) {
                           (static_cast<C&>(c).*fn)(static_cast<float>(a.AsFloat()));
                         }});
    return *this;
  }
  template <class C>
  TypeBuilder& Op(const std::string& name, void (C::*fn)(std::string)) {
    info_.ops.push_back({name, OpArg::String, [fn](Component& c, const Var& a, Component*) {
                           (static_cast<C&>(c).*fn)(a.AsString());
                         }});
    return *this;
  }
  template <class C, class U>
  TypeBuilder& Op(const std::string& name, void (C::*fn)(U*)) {
    static_assert(std::is_base_of_v<Component, U>);
    info_.ops.push_back({name, OpArg::Component,
                         [fn](Component& c, const Var&, Component* arg) {
                           (static_cast<C&>(c).*fn)(dynamic_cast<U*>(arg));
                         },
                         [](const Component* arg) { return dynamic_cast<const U*>(arg) != nullptr; }});
    return *this;
  }

 private:
  TypeInfo& info_;
};

template <class T>
struct TypeRegistration {
  TypeRegistration(const char* name, void (*build)(TypeBuilder<T>&)) {
    TypeInfo& info = Registry::Get().Add(name, typeid(T));
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      info.create = [] { return std::make_unique<T>(); };
    }
    if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
      info.clone = [](const Component& c) { return std::make_unique<T>(static_cast<const T&>(c)); };
    }
    // &T::Update names Component's own (empty) hook unless T or a base between overrides it.
    info.hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    info.hasFixedUpdate = !std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>;
    TypeBuilder<T> b(info);
    build(b);
  }
};

// Registers a component type under its game name:
//   PF_REGISTER_COMPONENT(GameManager) { t.Field("type", &GameManager::type); }
#define PF_REGISTER_COMPONENT(Type)                                                  \
  static void PfBuild_##Type(::pf::TypeBuilder<Type>& t);                            \
  static ::pf::TypeRegistration<Type> pfRegistration_##Type(#Type, &PfBuild_##Type); \
  static void PfBuild_##Type([[maybe_unused]] ::pf::TypeBuilder<Type>& t)

// Registers static members for the state dump: PF_REGISTER_STATIC("GameManager.gameActive", GameManager::gameActive)
struct StaticRegistration {
  StaticRegistration(const char* name, std::function<Var()> get) { Registry::Get().AddStatic(name, std::move(get)); }
};

// ---- Engine ----------------------------------------------------------------------------

// A platform service that takes part in the frame (physics, particles, audio, render).
class EngineService {
 public:
  virtual ~EngineService() = default;
  virtual void BeforeFixedStep(float /*dt*/) {}  // after FixedUpdate, e.g. the physics step
  virtual void AfterFixedStep() {}               // dispatch queued contact events
  virtual void AfterUpdate(float /*dt*/) {}      // after tweens (particles, audio clocks)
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

  // One frame of `realDt` seconds of (simulated or wall) time, in this order:
  // input -> fixed steps (FixedUpdate, physics, contacts) -> Update ->
  // delayed calls and sequences -> tweens -> services -> render -> end of frame
  // (deferred destroys, pending scene load).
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
  const std::string& LastError() const { return lastError_; }
  bool HasFatalError() const { return fatal_; }
  void ClearFatalError() { fatal_ = false; }

  // Resources: templates loaded by path from assets/prefabs (never live).
  GameObject* LoadResource(const std::string& path);
  std::string AssetDir() const { return assetDir_; }
  void SetAssetDir(const std::string& d) { assetDir_ = d; }
  std::string AssetPath(const std::string& relative) const { return assetDir_ + "/" + relative; }

  void AddService(EngineService* s);
  void RemoveService(EngineService* s);
  // Called from Frame() where the render goes.
  void SetRenderHook(std::function<void()> fn) { renderHook_ = std::move(fn); }
  void SetInputHook(std::function<void()> fn) { inputHook_ = std::move(fn); }

  // Ends every scene and template: used between tests and at shutdown.
  void Reset();
  size_t ObjectCount() const { return objects_.size(); }

  // Internal: used by GameObject, the loader.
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
  void RunFixedStep(float dt);
  void RunUpdate();
  void FlushDestroys();
  void DestroyNow(GameObject* o);
  void UnloadLiveScene();
  bool BuildScene(const std::string& name, int sceneId, std::vector<GameObject*>& roots);
  // Live components that need `hook` this pass (or have not started yet).
  void CollectComponents(std::vector<Component*>& out, bool fixed) const;
  GameObject* CopyTree(GameObject* src, GameObject* parent, std::vector<std::pair<Object*, Object*>>& map);
  std::vector<Component*> scratch_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::unordered_map<GameObject*, size_t> index_;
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
  std::string lastError_;
  bool fatal_ = false;
  int liveSceneId_ = 10;
  std::string assetDir_;
  double fixedAccumulator_ = 0;
  std::function<void()> renderHook_;
  std::function<void()> inputHook_;
};

// ---- Field traits ------------------------------------------------------------------------

template <class T, class>
struct FieldTraits {
  static_assert(sizeof(T) == 0, "unsupported field type");
};

template <>
struct FieldTraits<int> {
  static constexpr bool kHasRefs = false;
  static bool Set(int& f, const Var& v, FieldContext&, std::string& err) {
    if (!v.IsNumber()) { err = "expected an integer, got " + v.KindName(); return false; }
    // 2.0 is an integer; 2.5, 1e308 or anything beyond 32 bits is not (and casting it is undefined).
    double d = v.AsFloat();
    if (!v.IsInt() && (!(d >= -2147483648.0 && d <= 2147483647.0) || d != static_cast<double>(static_cast<int64_t>(d)))) {
      err = "expected a whole number within 32 bits";
      return false;
    }
    int64_t i = v.IsInt() ? v.AsInt() : static_cast<int64_t>(d);
    if (i < INT32_MIN || i > INT32_MAX) { err = "expected a whole number within 32 bits"; return false; }
    f = static_cast<int>(i);
    return true;
  }
  static Var Get(int f) { return Var(f); }
};
template <>
struct FieldTraits<float> {
  static constexpr bool kHasRefs = false;
  static bool Set(float& f, const Var& v, FieldContext&, std::string& err) {
    if (!v.IsNumber()) { err = "expected a number, got " + v.KindName(); return false; }
    double d = v.AsFloat();
    if (!(d >= -3.4e38 && d <= 3.4e38)) { err = "expected a finite number within float range"; return false; }
    f = static_cast<float>(d);
    return true;
  }
  static Var Get(float f) { return Var(f); }
};
template <>
struct FieldTraits<bool> {
  static constexpr bool kHasRefs = false;
  static bool Set(bool& f, const Var& v, FieldContext&, std::string& err) {
    if (v.IsBool()) { f = v.AsBool(); return true; }
    if (v.IsInt()) { f = v.AsInt() != 0; return true; }
    err = "expected a bool, got " + v.KindName();
    return false;
  }
  static Var Get(bool f) { return Var(f); }
};
template <>
struct FieldTraits<std::string> {
  static constexpr bool kHasRefs = false;
  static bool Set(std::string& f, const Var& v, FieldContext&, std::string& err) {
    if (!v.IsString()) { err = "expected a string, got " + v.KindName(); return false; }
    f = v.AsString();
    return true;
  }
  static Var Get(const std::string& f) { return Var(f); }
};
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr bool kHasRefs = false;
  static bool Set(E& f, const Var& v, FieldContext&, std::string& err) {
    if (!v.IsInt()) { err = "expected an enumeration number, got " + v.KindName(); return false; }
    if (v.AsInt() < 0 || v.AsInt() > 65535) { err = "enumeration number out of range"; return false; }
    f = static_cast<E>(v.AsInt());
    return true;
  }
  static Var Get(E f) { return Var(static_cast<int>(f)); }
};

bool ReadFloats(const Var& v, float* out, int n, std::string& err);

template <>
struct FieldTraits<Vec2> {
  static constexpr bool kHasRefs = false;
  static bool Set(Vec2& f, const Var& v, FieldContext&, std::string& err) {
    float a[2];
    if (!ReadFloats(v, a, 2, err)) return false;
    f = {a[0], a[1]};
    return true;
  }
  static Var Get(Vec2 f) { Var a = Var::MakeArray(); a.push_back(f.x); a.push_back(f.y); return a; }
};
template <>
struct FieldTraits<Vec3> {
  static constexpr bool kHasRefs = false;
  static bool Set(Vec3& f, const Var& v, FieldContext&, std::string& err) {
    float a[3] = {0, 0, 0};
    if (v.IsArray() && v.size() == 2) {
      if (!ReadFloats(v, a, 2, err)) return false;
    } else if (!ReadFloats(v, a, 3, err)) {
      return false;
    }
    f = {a[0], a[1], a[2]};
    return true;
  }
  static Var Get(Vec3 f) {
    Var a = Var::MakeArray(); a.push_back(f.x); a.push_back(f.y); a.push_back(f.z); return a;
  }
};
bool ReadColor(const Var& v, Color& out, std::string& err);
template <>
struct FieldTraits<Color> {
  static constexpr bool kHasRefs = false;
  static bool Set(Color& f, const Var& v, FieldContext&, std::string& err) { return ReadColor(v, f, err); }
  static Var Get(Color f) {
    Var a = Var::MakeArray(); a.push_back(f.r); a.push_back(f.g); a.push_back(f.b); a.push_back(f.a); return a;
  }
};

// A reference: the designer writes the referenced object's path (see the loader).
template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr bool kHasRefs = true;
  static bool Set(Ref<T>& f, const Var& v, FieldContext& ctx, std::string& err) {
    if (v.IsNull()) { f.reset(); return true; }
    if (!v.IsString()) { err = "expected an object path, got " + v.KindName(); return false; }
    std::string path = v.AsString();
    auto resolve = ctx.resolve;
    Ref<T>* slot = &f;
    ctx.defer([slot, path, resolve](std::string& e) {
      GameObject* o = resolve(path);
      if (!o) { e = "no object at \"" + path + "\""; return false; }
      if constexpr (std::is_same_v<T, GameObject>) {
        *slot = o;
      } else {
        T* c = o->GetComponent<T>();
        if (!c) { e = "object \"" + path + "\" has no component of the required type"; return false; }
        *slot = c;
      }
      return true;
    });
    return true;
  }
  static Var Get(const Ref<T>& f) {
    T* t = f.get();
    if (!t) return Var();
    if constexpr (std::is_same_v<T, GameObject>) return Var(ObjectPathForDump(t));
    else return Var(ObjectPathForDump(t->gameObject()));
  }
  static void Remap(Ref<T>& f, const std::function<Object*(Object*)>& map) {
    if (T* t = f.get()) f = static_cast<T*>(map(t));
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr bool kHasRefs = FieldTraits<T>::kHasRefs;
  static bool Set(std::vector<T>& f, const Var& v, FieldContext& ctx, std::string& err) {
    if (!v.IsArray()) { err = "expected an array, got " + v.KindName(); return false; }
    f.clear();
    f.resize(v.size());  // sized first: deferred references keep element addresses
    std::string base = ctx.jsonPath;
    for (size_t i = 0; i < v.size(); ++i) {
      ctx.jsonPath = base + "[" + std::to_string(i) + "]";
      if (!FieldTraits<T>::Set(f[i], v[i], ctx, err)) return false;
    }
    ctx.jsonPath = base;
    return true;
  }
  static Var Get(const std::vector<T>& f) {
    Var a = Var::MakeArray();
    for (const auto& x : f) a.push_back(FieldTraits<T>::Get(x));
    return a;
  }
  static void Remap(std::vector<T>& f, const std::function<Object*(Object*)>& map) {
    if constexpr (FieldTraits<T>::kHasRefs)
      for (auto& x : f) FieldTraits<T>::Remap(x, map);
  }
};

// Layer names (shared by the loader and the physics service): 0 "Default", 9 "Water",
// 10 "Layer10", 11 "Lava", 12 "Gas"...; -1 for an unknown name.
int LayerByName(const std::string& name);
std::string LayerName(int layer);
void SetLayerName(int layer, const std::string& name);

// Parses a scene object tree (the loader's format) from JSON text; used by the
// loader and by tests. Returns the roots, or null roots and `err` set.
bool BuildObjectsFromJson(const std::string& jsonText, const std::string& file, int sceneId, bool isTemplate,
                          std::vector<GameObject*>& roots, std::string& err);

// Convenience free functions used everywhere in game code.
inline Engine& engine() { return Engine::Get(); }
inline void Destroy(GameObject* o, float delay = 0) { Engine::Get().Destroy(o, delay); }
inline GameObject* Instantiate(GameObject* o, GameObject* parent = nullptr) { return Engine::Get().Instantiate(o, parent); }

}  // namespace pf
