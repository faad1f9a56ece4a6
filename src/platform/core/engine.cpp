/*
 * Runs the scene tree: nested transforms, the objects that own them, the components on those
 * objects, the registry describing component types, and the engine lists holding it all. A world
 * value is worked out on request by walking up the parents, and each change stamps a version from
 * one shared clock. Objects are made detached, linked to a parent or the root list, then taken
 * live by GoLive, which settles activity for the whole tree before running hooks. After that,
 * activity changes flow from parent to child through UpdateHierarchyActive, with flags on each
 * component pairing OnEnable with OnDisable. Type lookups merge base-type fields and operations on
 * first use, so types must be registered beforehand.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cmath>

#include "platform/core/data_location.h"
#include "platform/core/log.h"

namespace pf {

// ---- Transform ---------------------------------------------------------------------

static uint64_t g_transformClock = 1;
// While this is false, List returns at once and no changed object is recorded.
static bool g_noticeOn = false;
// Objects changed since the last TakeListed. The listed_ flag on each transform keeps an object
// from being entered twice.
static std::vector<Ref<GameObject>> g_listed;
static size_t g_listedCompacted = 0;  // size after the last sweep of dead entries

// Turning the notice off must also clear listed_ on the objects still waiting. Otherwise List
// would take them as already recorded after the notice is turned on again, and their changes would
// go unseen.
void Transform::SetChangeNotice(bool on) {
  g_noticeOn = on;
  if (!on) {
    for (auto& r : g_listed)
      if (GameObject* o = r.get()) o->transform_.listed_ = false;
    g_listed.clear();
  }
}

// Appends to `out` without clearing it, and resets each flag so that the next change lists the
// object again. References to destroyed objects are handed over too, so the taker must check
// get().
void Transform::TakeListed(std::vector<Ref<GameObject>>& out) {
  for (auto& r : g_listed) {
    if (GameObject* o = r.get()) o->transform_.listed_ = false;
    out.push_back(r);
  }
  g_listed.clear();
  g_listedCompacted = 0;
}

void Transform::List() {
  if (listed_ || !g_noticeOn) return;
  listed_ = true;
  // Nobody takes the list while no fixed step runs (a paused game): each object is listed
  // once, so it grows only with objects made and destroyed meanwhile; sweep those now and then.
  if (g_listed.size() >= 4096 && g_listed.size() >= 2 * g_listedCompacted) {
    // A sweep costs time in proportion to the list, so the next one waits until the list has
    // doubled. If 3,000 entries survive, it comes at 6,000; if 1,000 survive, the floor of 4,096
    // applies.
    g_listed.erase(std::remove_if(g_listed.begin(), g_listed.end(), [](auto& r) { return !r.get(); }), g_listed.end());
    g_listedCompacted = g_listed.size();
  }
  g_listed.emplace_back(owner_);
}

// The clock is shared by all transforms, so a new stamp is higher than any given before, on
// whichever object.
void Transform::Touch() {
  version_ = ++g_transformClock;
  List();
}

// The highest stamp among this transform and its ancestors. With own version 5 and a parent at 9
// the answer is 9; any later change to either gets a stamp above 9, so comparing with a remembered
// value shows whether the world pose may have changed.
uint64_t Transform::ChainVersion() const {
  uint64_t v = 0;
  for (const Transform* t = this; t; t = t->parent_ ? &t->parent_->transform_ : nullptr)
    if (t->version_ > v) v = t->version_;
  return v;
}

void Transform::SetLocalPosition(Vec3 p) { localPosition_ = p; Touch(); }
void Transform::SetLocalRotation(float deg) { localRotation_ = deg; Touch(); }
void Transform::SetLocalScale(Vec3 s) { localScale_ = s; Touch(); }

// Turns counterclockwise with y up: {1, 0} by 90 degrees gives about {0, 1}.
static Vec2 Rotate(Vec2 v, float deg) {
  // Most transforms are not turned, and the physics write-back goes through here for every
  // awake body each step: at 0 (or -0) degrees cos is 1 and sin is `deg` itself, so the same
  // sums without the trigonometry (a third of a 1,000-drop fall's engine-side instructions).
  float c = 1, s = deg;
  if (deg != 0) {
    float r = deg * kDeg2Rad;
    c = std::cos(r);
    s = std::sin(r);
  }
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Scales, then rotates, then moves, then hands the result to the parent. Local (1, 0) with scale
// 2, rotation 90 and position (5, 0) becomes (2, 0), (0, 2), then (5, 2) in the parent's space.
Vec2 Transform::TransformPoint(Vec2 local) const {
  Vec2 p{local.x * localScale_.x, local.y * localScale_.y};
  p = Rotate(p, localRotation_) + localPosition_.xy();
  return parent_ ? parent_->transform_.TransformPoint(p) : p;
}

// Undoes TransformPoint in the opposite order: the outermost parent first, then this object's
// position, rotation and scale.
Vec2 Transform::InverseTransformPoint(Vec2 world) const {
  Vec2 p = parent_ ? parent_->transform_.InverseTransformPoint(world) : world;
  p = Rotate(p - localPosition_.xy(), -localRotation_);
  float sx = std::fabs(localScale_.x) < 1e-9f ? 1e-9f : localScale_.x;
  float sy = std::fabs(localScale_.y) < 1e-9f ? 1e-9f : localScale_.y;
  return {p.x / sx, p.y / sy};
}

// Only x and y go through the parents' scale and rotation. Depth is a plain sum of the z offsets
// up the chain.
Vec3 Transform::position() const {
  if (!parent_) return localPosition_;
  Vec2 xy = parent_->transform_.TransformPoint(localPosition_.xy());
  return {xy.x, xy.y, localPosition_.z + parent_->transform_.positionZ()};
}

Vec2 Transform::position2D() const {
  return parent_ ? parent_->transform_.TransformPoint(localPosition_.xy()) : localPosition_.xy();
}

float Transform::positionZ() const {
  return parent_ ? localPosition_.z + parent_->transform_.positionZ() : localPosition_.z;
}

void Transform::SetPosition(Vec3 p) {
  Touch();
  if (!parent_) { localPosition_ = p; return; }
  Vec2 xy = parent_->transform_.InverseTransformPoint(p.xy());
  localPosition_ = {xy.x, xy.y, p.z - parent_->transform_.position().z};
}

// Degrees are summed and not wrapped, so a parent at 350 and a child at 20 give 370. Scale,
// mirrored or not, has no part in it.
float Transform::rotation() const {
  return parent_ ? parent_->transform_.rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float deg) {
  Touch();
  localRotation_ = parent_ ? deg - parent_->transform_.rotation() : deg;
}

// Sets the world pose and keeps the depth, stamping the version but not listing the object unless
// it has children. The returned pose is the one read back through the parents, which rounding can
// make slightly different from the one passed in.
Transform::Pose2D Transform::SetPoseUnlisted(Vec2 p, float deg) {
  version_ = ++g_transformClock;
  Pose2D back{p, deg};
  if (!parent_) {
    localPosition_ = {p.x, p.y, localPosition_.z};
    localRotation_ = deg;
  } else {
    // As SetPosition({p, positionZ()}) then SetRotation(deg), read back with position2D() and
    // rotation(): the same sums, the parents' z and rotation worked out once.
    const Transform& pt = parent_->transform_;
    const float parentZ = pt.positionZ(), parentRot = pt.rotation();
    const float z = localPosition_.z + parentZ;
    Vec2 xy = pt.InverseTransformPoint(p);
    // Adding parentZ and taking it off again looks idle, but it repeats the float rounding
    // SetPosition would give.
    localPosition_ = {xy.x, xy.y, z - parentZ};
    localRotation_ = deg - parentRot;
    back = {pt.TransformPoint(xy), parentRot + localRotation_};
  }
  // Children are carried along by this move, so their parent is listed to make that visible to
  // whoever takes the list.
  if (!children_.empty()) List();
  return back;
}

// Multiplies scales axis by axis up the chain and ignores rotation, so under a turned, unevenly
// scaled parent it is only an approximation.
Vec3 Transform::lossyScale() const {
  if (!parent_) return localScale_;
  Vec3 p = parent_->transform_.lossyScale();
  return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

Vec2 Transform::right() const { return Rotate({1, 0}, rotation()); }
Vec2 Transform::up() const { return Rotate({0, 1}, rotation()); }

// Moves the object to the end of the new parent's children, or of the root list when p is null.
// With keepWorld the world position and rotation are restored, but not the scale; without it the
// local values stay and the object may jump.
void Transform::SetParent(GameObject* p, bool keepWorld) {
  if (p == parent_) return;
  Touch();
  // The walk starts at p itself, so making an object its own parent is refused as well. A loop
  // here would make every walk up the parents endless.
  for (GameObject* a = p; a; a = a->transform_.parent_)
    if (a == owner_) { LogError("SetParent: an object cannot become its own descendant"); return; }
  // Must be read before relinking, while the old parents still define the world pose.
  Vec3 wp = position();
  float wr = rotation();
  Engine& e = Engine::Get();
  if (parent_) {
    auto& sib = parent_->transform_.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), owner_), sib.end());
  } else {
    e.RemoveRoot(owner_);
  }
  parent_ = p;
  if (p) {
    p->transform_.children_.push_back(owner_);
    owner_->sceneId_ = p->sceneId_;
  } else {
    e.AddRoot(owner_);
  }
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
  }
  e.MarkStructureChanged();  // the scene order changed
  // A root has no parent to switch it off, so it counts as having an active one.
  if (owner_->live_) owner_->UpdateHierarchyActive(p ? p->activeInHierarchy_ : true, true);
}

// Follows names separated by '/', one level of direct children at a time. "a/b" takes the first
// child named a, then the first child of that named b; if that a has no b, a second sibling named
// a is not tried. Dying children are skipped.
GameObject* Transform::Find(const std::string& childPath) const {
  const Transform* cur = this;
  size_t start = 0;
  while (start <= childPath.size()) {
    size_t slash = childPath.find('/', start);
    std::string part = childPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    GameObject* next = nullptr;
    for (GameObject* ch : cur->children_)
      if (ch->name == part && !ch->dying_) { next = ch; break; }
    if (!next) return nullptr;
    if (slash == std::string::npos) return next;
    cur = &next->transform_;
    start = slash + 1;
  }
  return nullptr;
}

// Links without checking for loops, leaving an old parent or the root list, or updating activity.
// It suits an object not yet linked anywhere, and p must not be null.
void Transform::SetParentDetached(GameObject* p) {
  Touch();
  parent_ = p;
  p->transform_.children_.push_back(owner_);
}

// ---- GameObject ----------------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer >= layers::kCount) {
    LogError("layer " + std::to_string(layer) + " out of range 0..15 on " + name);
    return;
  }
  if (layer == layer_) return;
  layer_ = layer;
  if (live_) Engine::Get().NotifyLayerChanged(this);
}

bool GameObject::BuildDeferred() {
  if (!deferredBuild_) return true;
  // The builder is taken out before it runs, so a nested call finds nothing left to do and a
  // failed build is not tried again. The explicit null is needed because a move does not promise
  // to leave the source empty.
  auto build = std::move(deferredBuild_);
  deferredBuild_ = nullptr;
  std::string err;
  if (build(err)) return true;
  Engine::Get().ReportAssetError(err);
  return false;
}

// Deferred content is built before any hook can run, even if the object was already marked active.
// On an object that is not live only activeSelf_ changes; GoLive works out the rest.
void GameObject::SetActive(bool on) {
  if (on && deferredBuild_) BuildDeferred();
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  bool parentActive = transform_.parent_ ? transform_.parent_->activeInHierarchy_ : true;
  if (live_) UpdateHierarchyActive(parentActive, true);
}

// The new state is stored before the hooks run, so they already see it. Templates are never
// active, whatever their parent.
void GameObject::UpdateHierarchyActive(bool parentActive, bool lifecycle) {
  bool now = parentActive && activeSelf_ && !template_;
  bool changed = now != activeInHierarchy_;
  activeInHierarchy_ = now;
  if (changed) Engine::Get().MarkStructureChanged();
  if (changed && lifecycle && live_) {
    // Copies: hooks may add components or objects.
    std::vector<Component*> comps;
    for (auto& c : components_) comps.push_back(c.get());
    if (now) {
      for (Component* c : comps) {
        if (c->dying_) continue;
        if (!c->awoken_) { c->awoken_ = true; c->Awake(); }
        // Awake may have switched the object off or already caused OnEnable to be delivered, so
        // both are checked again here.
        if (c->enabled_ && !c->enabledDelivered_ && activeInHierarchy_) { c->enabledDelivered_ = true; c->OnEnable(); }
      }
    } else {
      for (Component* c : comps) {
        // Sequences stop before OnDisable and for every component, including those whose OnEnable
        // was never delivered.
        Sequences().StopOwnedBy(c);
        if (c->enabledDelivered_) { c->enabledDelivered_ = false; c->OnDisable(); }
      }
    }
    Engine::Get().NotifyActiveChanged(this);
  }
  // Children are visited after this object's own hooks, even when its state did not change. The
  // list is copied because a hook may add or move children.
  std::vector<GameObject*> kids = transform_.children_;
  for (GameObject* ch : kids) ch->UpdateHierarchyActive(activeInHierarchy_, lifecycle);
}

bool GameObject::IsComponentDying(const Component* c) { return c->dying_; }

// On a live, active object Awake and OnEnable run inside this call, with the component already in
// the list. Otherwise they wait until the object becomes active.
void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->object_ = this;
  components_.push_back(std::move(c));
  Engine::Get().MarkStructureChanged();
  if (live_ && activeInHierarchy_) {
    raw->awoken_ = true;
    raw->Awake();
    if (raw->enabled_ && activeInHierarchy_ && !raw->enabledDelivered_) {
      raw->enabledDelivered_ = true;
      raw->OnEnable();
    }
  }
}

// Runs no hooks, so fields can be filled in first. GoLive or a later activation delivers Awake and
// OnEnable.
Component* GameObject::AddComponentDetached(const TypeInfo* t) {
  auto c = t->create();
  Component* raw = c.get();
  raw->type_ = t;
  raw->object_ = this;
  components_.push_back(std::move(c));
  Engine::Get().MarkStructureChanged();
  return raw;
}

std::string GameObject::Path() const {
  std::string p = name;
  for (const GameObject* a = transform_.parent_; a; a = a->transform_.parent_) p = a->name + "/" + p;
  return p;
}

std::string ObjectPathForDump(const GameObject* o) { return o ? o->Path() : std::string(); }

// ---- Component ------------------------------------------------------------------------

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The wish is kept in enabled_ even when no hook can run now; the hooks look at it when the
  // object becomes active.
  if (!object_ || !object_->live_ || !object_->activeInHierarchy_ || dying_) return;
  if (on) {
    if (!awoken_) { awoken_ = true; Awake(); }
    if (!enabledDelivered_) { enabledDelivered_ = true; OnEnable(); }
  } else if (enabledDelivered_) {
    enabledDelivered_ = false;
    OnDisable();
  }
}

// Caches the result on first use. A type that is not registered stays null and is looked up again
// on each call.
const TypeInfo* Component::typeInfo() const {
  if (!type_) type_ = Registry::Get().Find(typeid(*this));
  return type_;
}

std::string Component::TypeName() const {
  const TypeInfo* t = typeInfo();
  return t ? t->name : std::string(typeid(*this).name());
}

uint64_t Component::StartSequence(Sequence seq, std::string name) {
  if (!object_ || !object_->activeInHierarchy_ || object_->dying_) return 0;  // as an inactive object cannot run one
  return Sequences().Start(this, std::move(seq), std::move(name));
}
void Component::StopSequence(uint64_t id) { Sequences().Stop(id); }

void Component::Invoke(const std::string& name, double delay, std::function<void()> fn) {
  Delayed().Invoke(this, name, delay, std::move(fn));
}
void Component::InvokeRealtime(const std::string& name, double delay, std::function<void()> fn) {
  Delayed().Invoke(this, name, delay, std::move(fn), -1, true);
}

void Component::InvokeOp(const std::string& op, double delay) {
  const TypeInfo* t = typeInfo();
  const OpInfo* info = t ? t->FindOp(op) : nullptr;
  if (!info) { LogError("Invoke: no operation " + op + " on " + TypeName()); return; }
  // The operation is looked up now, so a wrong name is reported at once, while the component is
  // held by reference and the call does nothing if it is gone by then.
  Ref<Component> self(this);
  Delayed().Invoke(this, op, delay, [self, info] {
    if (Component* c = self.get()) info->call(*c, Var(), nullptr);
  });
}
void Component::InvokeRepeating(const std::string& name, double delay, double rate, std::function<void()> fn) {
  // A zero or negative rate becomes a tiny positive one, so the repeat interval passed on is above
  // zero.
  Delayed().Invoke(this, name, delay, std::move(fn), rate > 0 ? rate : 1e-6);
}
void Component::CancelInvoke(const std::string& name) { Delayed().Cancel(this, name); }
void Component::CancelInvoke() { Delayed().CancelAll(this); }
bool Component::IsInvoking(const std::string& name) const { return Delayed().IsInvoking(this, name); }

// ---- Registry --------------------------------------------------------------------------

Registry& Registry::Get() {
  // Never deleted, so it remains usable while other static objects are destroyed at exit.
  static Registry* r = new Registry;
  return *r;
}

// byName_ owns the description and byType_ only points to it. It sits on the heap, so the returned
// reference stays valid as more types are added.
TypeInfo& Registry::Add(const std::string& name, std::type_index t) {
  auto info = std::make_unique<TypeInfo>();
  info->name = name;
  info->type = t;
  TypeInfo* raw = info.get();
  byName_[name] = std::move(info);
  byType_[t] = raw;
  return *raw;
}

// Copies into t what its base types declare, the base being merged first so that grandparents
// count too. The flag is set even if the base is not found, so bases and their fields must be
// registered before the first Find.
void Registry::Merge(TypeInfo& t) {
  if (t.merged) return;
  t.merged = true;
  if (!t.hasBase) return;
  auto it = byType_.find(t.baseType);
  if (it == byType_.end()) return;
  Merge(*it->second);
  // Base fields first; a derived field of the same name wins.
  std::vector<FieldInfo> fields;
  // With base fields a, b and derived fields b, c, the result is a, then the derived b, then c.
  for (auto& f : it->second->fields)
    if (!t.FindField(f.name)) fields.push_back(f);
  fields.insert(fields.end(), t.fields.begin(), t.fields.end());
  t.fields = std::move(fields);
  for (auto& o : it->second->ops)
    if (!t.FindOp(o.name)) t.ops.push_back(o);
  // A base check is inherited only when the type has none; the two are not chained.
  if (!t.validate) t.validate = it->second->validate;
}

const TypeInfo* Registry::Find(const std::string& name) {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  Merge(*it->second);
  return it->second.get();
}

const TypeInfo* Registry::Find(std::type_index t) {
  auto it = byType_.find(t);
  if (it == byType_.end()) return nullptr;
  Merge(*it->second);
  return it->second;
}

std::vector<std::string> Registry::TypeNames() const {
  std::vector<std::string> names;
  names.reserve(byName_.size());
  for (const auto& [name, info] : byName_) names.push_back(name);
  std::sort(names.begin(), names.end());
  return names;
}

void Registry::AddStatic(const std::string& name, std::function<Var()> get) {
  statics_.emplace_back(name, std::move(get));
}

const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  for (auto& f : fields) if (f.name == n) return &f;
  return nullptr;
}
const OpInfo* TypeInfo::FindOp(const std::string& n) const {
  for (auto& o : ops) if (o.name == n) return &o;
  return nullptr;
}

// Needs exactly n finite numbers. Elements are written as they are read, so after a failure `out`
// may hold the first few.
bool ReadFloats(const Var& v, float* out, int n, std::string& err) {
  if (!v.IsArray() || static_cast<int>(v.size()) != n) {
    err = "expected an array of " + std::to_string(n) + " numbers";
    return false;
  }
  for (int i = 0; i < n; ++i) {
    if (!v[static_cast<size_t>(i)].IsNumber()) { err = "expected numbers"; return false; }
    double d = v[static_cast<size_t>(i)].AsFloat();
    if (!std::isfinite(d)) { err = "numbers must be finite"; return false; }
    out[i] = static_cast<float>(d);
  }
  return true;
}

bool ReadColor(const Var& v, Color& out, std::string& err) {
  if (v.IsString()) {
    const std::string& s = v.AsString();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      unsigned long x = 0;
      for (size_t i = 1; i < s.size(); ++i) {
        char ch = s[i];
        int d = (ch >= '0' && ch <= '9') ? ch - '0'
                : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
        if (d < 0) { err = "bad colour \"" + s + "\""; return false; }
        x = x * 16 + static_cast<unsigned long>(d);
      }
      // Six digits carry no alpha, so full opacity is added: "#ff8000" gives 0xff8000, then
      // 0xff8000ff.
      if (s.size() == 7) x = (x << 8) | 0xff;
      out = Color::FromRGBA(static_cast<uint32_t>(x));
      return true;
    }
    err = "bad colour \"" + s + "\" (use #rrggbb or #rrggbbaa)";
    return false;
  }
  // Alpha starts at 1 and keeps that value when only three numbers are given. `out` is written
  // only after the whole array has been read.
  float a[4] = {1, 1, 1, 1};
  if (v.IsArray() && v.size() == 3) {
    if (!ReadFloats(v, a, 3, err)) return false;
  } else if (!ReadFloats(v, a, 4, err)) {
    err = "expected a colour: \"#rrggbb[aa]\" or [r, g, b(, a)]";
    return false;
  }
  out = {a[0], a[1], a[2], a[3]};
  return true;
}

// ---- Engine ------------------------------------------------------------------------------

Engine& Engine::Get() {
  static Engine* e = new Engine;
  return *e;
}

Engine::Engine() {
  assetDir_ = DataLocation::AssetDir();
}

// Adding the same service twice does nothing. Services of equal phase keep the order they were
// added in, since upper_bound places the new one after them.
void Engine::AddService(EngineService* s) {
  if (std::find(services_.begin(), services_.end(), s) != services_.end()) return;
  // Kept in phase order: the frame's order must not depend on which service came first.
  auto at = std::upper_bound(services_.begin(), services_.end(), s,
                             [](EngineService* a, EngineService* b) { return a->phase() < b->phase(); });
  services_.insert(at, s);
}

// The object belongs to objects_ but has no parent, is not a root and is not live. The caller
// links it and later calls GoLive.
GameObject* Engine::CreateDetached(const std::string& name, int sceneId, bool isTemplate) {
  auto o = std::make_unique<GameObject>(name);
  GameObject* raw = o.get();
  raw->sceneId_ = sceneId;
  raw->template_ = isTemplate;
  objects_.push_back(std::move(o));
  MarkStructureChanged();
  return raw;
}

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
  GameObject* o = CreateDetached(name, parent ? parent->sceneId_ : liveSceneId_, false);
  if (parent) {
    o->transform_.parent_ = parent;
    parent->transform_.children_.push_back(o);
    o->template_ = parent->template_;
  } else {
    roots_.push_back(o);
  }
  // Under a parent that is not live yet the object waits, and goes live together with that
  // parent's tree.
  if (!o->template_ && (!parent || parent->live_)) GoLive(o);
  return o;
}

void Engine::AddRoot(GameObject* o) {
  // A root entered twice would be visited twice by ForEachObject.
  if (std::find(roots_.begin(), roots_.end(), o) == roots_.end()) roots_.push_back(o);
}
void Engine::RemoveRoot(GameObject* o) { roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end()); }

void Engine::GoLive(GameObject* root) { GoLive(std::vector<GameObject*>{root}); }

void Engine::GoLive(const std::vector<GameObject*>& roots) {
  // First the whole tree becomes live with its activity worked out, so every
  // Awake sees the scene as loaded (other objects findable); then the hooks run,
  // each object checked again at its turn since an earlier hook may switch it off.
  std::vector<GameObject*> order;
  MarkStructureChanged();
  // Parents are marked before their children, because each child's activity depends on the value
  // just worked out above it.
  std::function<void(GameObject*, bool)> mark = [&](GameObject* g, bool parentActive) {
    order.push_back(g);
    g->live_ = true;
    g->activeInHierarchy_ = parentActive && g->activeSelf_ && !g->template_;
    for (GameObject* ch : g->transform_.children_) mark(ch, g->activeInHierarchy_);
  };
  for (GameObject* r : roots) mark(r, r->transform_.parent_ ? r->transform_.parent_->activeInHierarchy_ : true);
  // Hooks may destroy objects or components further down the list, so both are held by reference
  // and checked again at their turn.
  std::vector<Ref<GameObject>> refs(order.begin(), order.end());
  for (auto& ref : refs) {
    GameObject* g = ref.get();
    if (!g || !g->activeInHierarchy_ || g->dying_) continue;
    std::vector<Ref<Component>> comps;
    for (auto& c : g->components_) comps.emplace_back(c.get());
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c || c->dying_ || !g->activeInHierarchy_) continue;
      if (!c->awoken_) { c->awoken_ = true; c->Awake(); }
      // Awake may have destroyed this very component, so the reference is asked again before `c`
      // is touched.
      if (rc.get() && c->enabled_ && !c->enabledDelivered_ && g->activeInHierarchy_) {
        c->enabledDelivered_ = true;
        c->OnEnable();
      }
    }
    NotifyActiveChanged(g);
  }
}

// Visits each parent before its children. Child lists are walked in place, so fn must not add,
// remove or move children in a list being walked.
void Engine::ForEachObject(const std::function<void(GameObject*)>& fn) const {
  std::function<void(GameObject*)> walk = [&](GameObject* g) {
    fn(g);
    for (GameObject* ch : g->transform_.children_) walk(ch);
  };
  for (GameObject* r : Roots()) walk(r);
}

}  // namespace pf
