// The frame, object copies, destruction and scene switching of the engine.
#include <algorithm>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/run_state.h"

namespace pf {

// Runs a frame from input through fixed steps, Update, delayed calls, sequences and services to
// drawing, then does the deferred work: the destroy flush and at most one scene load. Destroy
// queues its target; FlushDestroys later has DestroyNow end each object's tree and tag it with
// sceneId_ -1, and frees the tagged objects last. structureVersion_ links these parts: changes to
// the object set bump it, and a pass collects its component list again when the number differs. A
// scene load builds the new tree before ending the old one, so a bad asset leaves the running
// scene in place.
GameObject* Engine::CopyTree(GameObject* src, GameObject* parent, std::vector<std::pair<Object*, Object*>>& map) {
  GameObject* copy = CreateDetached(src->name, parent ? parent->sceneId_ : liveSceneId_, false);
  copy->tag = src->tag;
  copy->layer_ = src->layer_;
  copy->activeSelf_ = src->activeSelf_;
  copy->transform_.localPosition_ = src->transform_.localPosition_;
  copy->transform_.localRotation_ = src->transform_.localRotation_;
  copy->transform_.localScale_ = src->transform_.localScale_;
  if (parent) {
    copy->transform_.parent_ = parent;
    parent->transform_.children_.push_back(copy);
  }
  map.emplace_back(src, copy);
  for (auto& c : src->components_) {
    if (c->dying_) continue;
    const TypeInfo* t = c->typeInfo();
    if (!t || !t->clone) {
      LogError("Instantiate: component " + c->TypeName() + " of " + src->name + " cannot be copied");
      continue;
    }
    auto cc = t->clone(*c);
    cc->object_ = copy;
    cc->type_ = t;
    cc->awoken_ = cc->started_ = cc->enabledDelivered_ = cc->dying_ = false;
    map.emplace_back(c.get(), cc.get());
    copy->components_.push_back(std::move(cc));
  }
  MarkStructureChanged();
  // Dying children are left out of the map too, so a reference to one still points at the original
  // after remapping.
  for (GameObject* ch : src->transform_.children_)
    if (!ch->dying_) CopyTree(ch, copy, map);
  return copy;
}

GameObject* Engine::Instantiate(GameObject* original, GameObject* parent) {
  if (!original) {
    LogError("Instantiate: no original");
    return nullptr;
  }
  return Instantiate(original, original->transform_.localPosition_, original->transform_.localRotation_, parent);
}

GameObject* Engine::Instantiate(GameObject* original, Vec3 position, float rotation, GameObject* parent) {
  if (!original) {
    LogError("Instantiate: no original");
    return nullptr;
  }
  std::vector<std::pair<Object*, Object*>> pairs;
  // Copied without a parent first; the link to the real parent and the final scene id come after
  // the references are remapped.
  GameObject* root = CopyTree(original, nullptr, pairs);
  // References that point inside the copied tree now point at the copies.
  std::unordered_map<Object*, Object*> map(pairs.begin(), pairs.end());
  // An object outside the copied tree is not in the map and comes back unchanged, so the copy
  // shares it with the original.
  auto remap = [&map](Object* o) -> Object* {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  };
  for (auto& [from, to] : pairs) {
    auto* c = dynamic_cast<Component*>(to);
    if (!c) continue;
    if (const TypeInfo* t = c->typeInfo())
      for (auto& f : t->fields)
        if (f.remap) f.remap(*c, remap);
  }
  if (parent) {
    root->transform_.parent_ = parent;
    parent->transform_.children_.push_back(root);
    root->sceneId_ = parent->sceneId_;
  } else {
    roots_.push_back(root);
  }
  // The position given is local when a parent is given without a position, world otherwise.
  if (parent && position == original->transform_.localPosition_ && rotation == original->transform_.localRotation_) {
    root->transform_.localPosition_ = position;
    root->transform_.localRotation_ = rotation;
  } else {
    // World setters work through the parent, so the link above has to be made first.
    root->transform_.SetPosition(position);
    root->transform_.SetRotation(rotation);
  }
  MarkStructureChanged();
  // CopyTree gave the tree a provisional scene id. Under a parent the whole copy takes the
  // parent's scene and template state, so a copy under a persistent object survives scene loads
  // too.
  std::function<void(GameObject*)> setScene = [&](GameObject* g) {
    g->sceneId_ = root->sceneId_;
    g->template_ = parent ? parent->template_ : false;
    for (GameObject* ch : g->transform_.children_) setScene(ch);
  };
  setScene(root);
  // A copy under a parent that is not live gets no lifecycle calls here.
  if (!root->template_ && (!parent || parent->live_)) GoLive(root);
  return root;
}

void Engine::Destroy(GameObject* obj, float delay) {
  if (!obj || obj->dying_) return;
  if (delay > 0) {
    // Due on the game clock, so it waits while the time scale is 0. Until then the object is not
    // marked dying and runs normally: a delay of 2 at time 10 is due at 12.
    pendingDestroys_.push_back({obj, Time().time + delay});
    return;
  }
  // The whole subtree is marked, because the passes test the flag on each object and do not look
  // at its ancestors.
  std::function<void(GameObject*)> mark = [&](GameObject* g) {
    g->dying_ = true;
    for (GameObject* ch : g->transform_.children_) mark(ch);
  };
  mark(obj);
  obj->transform_.List();  // services hear of it before the flush
  // A negative due time means the next flush, whatever the clock says.
  pendingDestroys_.push_back({obj, -1});
}

void Engine::Destroy(Component* c) {
  if (!c || c->dying_) return;
  c->dying_ = true;
  pendingComponentDestroys_.push_back(c);
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
  if (!obj) return;
  while (obj->transform_.parent_) obj = obj->transform_.parent_;  // the whole root moves
  std::function<void(GameObject*)> set = [&](GameObject* g) {
    // The scene id is what UnloadLiveScene filters roots by.
    g->sceneId_ = kPersistentScene;
    for (GameObject* ch : g->transform_.children_) set(ch);
  };
  set(obj);
}

void Engine::DestroyNow(GameObject* o) {
  // A copy, since each child erases itself from children_ while it is destroyed. Children end
  // before their parent.
  std::vector<GameObject*> kids = o->transform_.children_;
  for (GameObject* ch : kids) DestroyNow(ch);
  o->dying_ = true;
  // A snapshot: OnDisable or OnDestroy may add components here and move the vector's storage.
  std::vector<Component*> comps;
  for (auto& c : o->components_) comps.push_back(c.get());
  for (Component* c : comps) {
    Sequences().StopOwnedBy(c);
    Delayed().CancelAll(c);
    // The flag is cleared before the call, so a nested path cannot deliver OnDisable twice.
    // OnDestroy below goes only to components that had their Awake.
    if (c->enabledDelivered_) { c->enabledDelivered_ = false; c->OnDisable(); }
    if (c->awoken_) c->OnDestroy();
    for (EngineService* s : services_) s->OnComponentDestroyed(c);
  }
  for (EngineService* s : services_) s->OnObjectDestroyed(o);
  if (GameObject* p = o->transform_.parent_) {
    auto& sib = p->transform_.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
    o->transform_.parent_ = nullptr;
  } else {
    RemoveRoot(o);
  }
  o->live_ = false;
  // The memory stays until the flush, so raw pointers held further up the call remain valid.
  o->sceneId_ = -1;  // marks it for removal
  objectsToRemove_ = true;
  MarkStructureChanged();
}

// Hooks called here may destroy more, which lands in the emptied queues and is taken by the next
// round. The loop ends with a round that finds nothing, or after 16; what is left then waits for
// the next flush.
void Engine::FlushDestroys() {
  for (int round = 0; round < 16; ++round) {
    bool any = false;
    // Components first (a removed body or collider), then whole objects.
    std::vector<Ref<Component>> comps;
    comps.swap(pendingComponentDestroys_);
    for (auto& rc : comps) {
      Component* c = rc.get();
      if (!c) continue;
      any = true;
      GameObject* o = c->object_;
      Sequences().StopOwnedBy(c);
      Delayed().CancelAll(c);
      if (c->enabledDelivered_) { c->enabledDelivered_ = false; c->OnDisable(); }
      if (c->awoken_) c->OnDestroy();
      for (EngineService* s : services_) s->OnComponentDestroyed(c);
      auto& v = o->components_;
      // Erasing the owning pointer frees the component; c must not be used after this.
      v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
      MarkStructureChanged();
    }
    std::vector<PendingDestroy> keep, now;
    for (auto& p : pendingDestroys_) {
      if (!p.obj) continue;
      // The 1e-9 absorbs rounding in summed times, so a call is not held back a frame by the last
      // digits.
      if (p.due < 0 || Time().time + 1e-9 >= p.due) now.push_back(p);
      else keep.push_back(p);
    }
    // Stored back before any hook runs, because a Destroy made in one appends to this list.
    pendingDestroys_ = std::move(keep);
    for (auto& p : now) {
      GameObject* o = p.obj.get();
      // Already ended in this flush, through its parent or through a second entry for the same
      // object.
      if (!o || o->sceneId_ == -1) continue;
      any = true;
      DestroyNow(o);
    }
    if (!any) break;
  }
  if (!objectsToRemove_) return;
  objectsToRemove_ = false;
  MarkStructureChanged();
  // Stable, because the order of objects_ is the order in which the passes call components.
  auto dead = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return o->sceneId_ != -1; });
  // Moved out first, so destructors run when objects_ is already consistent again.
  std::vector<std::unique_ptr<GameObject>> trash;
  for (auto it = dead; it != objects_.end(); ++it) trash.push_back(std::move(*it));
  objects_.erase(dead, objects_.end());
  trash.clear();
}

std::vector<GameObject*> Engine::Roots() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (GameObject* r : roots_)
    if (r->live_ && !r->template_ && r->sceneId_ != -1) out.push_back(r);
  return out;
}

GameObject* Engine::Find(const std::string& nameOrPath) const {
  if (nameOrPath.empty()) return nullptr;
  // "/UI/Panel" becomes "UI/Panel": a root named UI, then Panel below it. "/Menu" has no slash
  // left and is searched by name at every depth.
  std::string path = nameOrPath[0] == '/' ? nameOrPath.substr(1) : nameOrPath;
  size_t slash = path.find('/');
  if (slash != std::string::npos) {
    std::string rootName = path.substr(0, slash);
    for (GameObject* r : Roots()) {
      if (r->name != rootName || !r->activeInHierarchy_ || r->dying_) continue;
      GameObject* g = r->transform_.Find(path.substr(slash + 1));
      if (g && g->activeInHierarchy_) return g;
    }
    return nullptr;
  }
  GameObject* found = nullptr;
  std::function<bool(GameObject*)> walk = [&](GameObject* g) {
    // An inactive or dying object hides everything below it from the search.
    if (!g->activeInHierarchy_ || g->dying_) return false;
    if (g->name == path) { found = g; return true; }
    for (GameObject* ch : g->transform_.children_)
      if (walk(ch)) return true;
    return false;
  };
  for (GameObject* r : Roots())
    if (walk(r)) break;
  return found;
}

void Engine::NotifyLayerChanged(GameObject* o) {
  for (EngineService* s : services_) s->OnLayerChanged(o);
}
void Engine::NotifyActiveChanged(GameObject* o) {
  for (EngineService* s : services_) s->OnActiveChanged(o);
}

void Engine::CollectComponents(std::vector<Component*>& out, bool fixed) const {
  out.clear();
  for (auto& o : objects_) {
    if (!o->live_ || !o->activeInHierarchy_ || o->dying_ || o->template_) continue;
    for (auto& c : o->components_) {
      const TypeInfo* t = c->typeInfo();
      // A component without type info is assumed to have the hook. Disabled ones are listed too,
      // since enabling does not have to refresh the list; RunPass checks the flag.
      bool hook = !t || (fixed ? t->hasFixedUpdate : t->hasUpdate);
      if (hook || !c->started_) out.push_back(c.get());
    }
  }
}

const std::vector<Component*>& Engine::PassComponents(bool fixed) {
  PassList& pass = fixed ? fixedPass_ : updatePass_;
  // A list starts at version 0 and the engine at 1, so the first pass always collects.
  if (pass.version != structureVersion_) {
    CollectComponents(pass.components, fixed);
    pass.version = structureVersion_;
  }
  return pass.components;
}

template <bool kFixed>
void Engine::RunPass() {
  const auto& pass = PassComponents(kFixed);
  // By handle: a component may destroy others (or itself) while the pass runs.
  std::vector<Ref<Component>> refs(pass.begin(), pass.end());
  for (auto& r : refs) {
    Component* c = r.get();
    if (!c || c->dying_ || !c->enabled_ || !c->object_->activeInHierarchy_ || c->object_->dying_) continue;
    if (!c->started_) {
      c->started_ = true;
      MarkStructureChanged();  // a started component without the hook leaves the lists
      c->Start();
      // Start may have ended or disabled the component. The handle is tested first, as c may no
      // longer exist.
      if (!r.get() || !c->isActiveAndEnabled()) continue;
    }
    if constexpr (kFixed) c->FixedUpdate();
    else c->Update();
  }
}

void Engine::RunFixedStep(float dt) {
  FrameTime& t = Time();
  t.inFixedStep = true;
  t.fixedTime += dt;
  RunPass<true>();
  // Two loops, so every service has finished its step before the first one dispatches events.
  for (EngineService* s : services_) s->BeforeFixedStep(dt);
  for (EngineService* s : services_) s->AfterFixedStep();
  t.inFixedStep = false;
}

void Engine::RunUpdate() { RunPass<false>(); }

void Engine::Frame(float realDt) {
  FrameTime& t = Time();
  if (realDt < 0) realDt = 0;
  t.frame += 1;
  t.unscaledDeltaTime = realDt;
  t.unscaledTime += realDt;
  float dt = realDt * t.timeScale;
  t.deltaTime = dt;

  if (inputHook_) inputHook_();

  fixedAccumulator_ += dt;
  int steps = 0;
  double stepStart = t.time;
  // With a step of 0.02, an empty accumulator and dt 0.05, two steps run and 0.01 carries over;
  // another 0.05 then gives three. The 1e-7 keeps rounding from losing a step.
  while (fixedAccumulator_ + 1e-7 >= t.fixedDeltaTime && steps < t.maxFixedStepsPerFrame) {
    fixedAccumulator_ -= t.fixedDeltaTime;
    // Game time inside a step is the time of that step.
    t.time = stepStart + t.fixedDeltaTime * (steps + 1);
    // Carried time can push a step past the frame's end: in that second frame the third step would
    // be at +0.06 and is held at +0.05.
    if (t.time > stepStart + dt) t.time = stepStart + dt;
    RunFixedStep(t.fixedDeltaTime);
    ++steps;
  }
  // With a step of 0.02 and a limit of 5, a dt of 0.2 leaves 0.1, which is dropped. A remainder of
  // one step or less is kept.
  if (steps == t.maxFixedStepsPerFrame && fixedAccumulator_ > t.fixedDeltaTime) {
    fixedAccumulator_ = 0;  // a long stall: drop the backlog rather than spiral
  }
  t.time = stepStart + dt;

  RunUpdate();
  Delayed().Tick();
  Sequences().Tick();
  for (EngineService* s : services_) s->AfterUpdate(dt);
  if (renderHook_) renderHook_();

  FlushDestroys();

  if (!pendingScene_.empty()) {
    std::string name;
    // Emptied before the load, so a LoadScene called from an Awake of the new scene is kept for
    // the next frame.
    name.swap(pendingScene_);
    LoadSceneNow(name);
  } else if (pendingAsync_) {
    // Progress reads 0.3, 0.6, then 0.9 on the third frame, when the whole load runs in one go. A
    // plain LoadScene goes first, and this count waits that frame.
    ++asyncFrames_;
    pendingAsync_->progress = std::min(0.9f, 0.3f * static_cast<float>(asyncFrames_));
    if (asyncFrames_ >= 3) {
      auto op = pendingAsync_;
      pendingAsync_.reset();
      std::string name;
      name.swap(asyncScene_);
      bool ok = LoadSceneNow(name);
      op->failed = !ok;
      op->progress = 1;
      // Set on failure as well; callers must also look at failed.
      op->isDone = true;
    }
  }
}

// The last request before the end of the frame wins.
void Engine::LoadScene(const std::string& name) { pendingScene_ = name; }

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(const std::string& name) {
  if (pendingAsync_) return pendingAsync_;  // one background load at a time
  pendingAsync_ = std::make_shared<AsyncLoad>();
  asyncScene_ = name;
  asyncFrames_ = 0;
  return pendingAsync_;
}

void Engine::UnloadLiveScene() {
  // Collected first, because DestroyNow removes roots from roots_. Persistent objects and
  // templates stay.
  std::vector<GameObject*> victims;
  for (GameObject* r : roots_)
    if (r->sceneId_ != kPersistentScene && r->sceneId_ != kTemplateScene && r->sceneId_ != -1) victims.push_back(r);
  for (GameObject* r : victims) DestroyNow(r);
  for (EngineService* s : services_) s->OnSceneUnloaded();
  FlushDestroys();
}

bool Engine::LoadSceneNow(const std::string& name) {
  std::vector<GameObject*> roots;
  int newId = liveSceneId_ + 1;
  std::string err;
  if (!BuildScene(name, newId, roots)) {
    ReportAssetError(lastError_);
    return false;
  }
  UnloadLiveScene();
  liveSceneId_ = newId;
  sceneName_ = name;
  ++sceneLoads_;
  // Time left over from the old scene must not give the new one an extra fixed step.
  fixedAccumulator_ = 0;
  if (sceneLiveHook_) sceneLiveHook_(name);
  // Added only after the unload, which would otherwise take these roots as victims.
  for (GameObject* r : roots) roots_.push_back(r);
  GoLive(roots);
  return true;
}

// Calls no hooks, tells no service and frees the tree at once, so pointers into it are invalid on
// return.
void Engine::DestroyDetachedTree(GameObject* root) {
  std::function<void(GameObject*)> mark = [&](GameObject* g) {
    g->sceneId_ = -1;
    for (GameObject* ch : g->transform_.children_) mark(ch);
  };
  mark(root);
  RemoveRoot(root);
  MarkStructureChanged();
  auto dead = std::stable_partition(objects_.begin(), objects_.end(), [](const auto& o) { return o->sceneId_ != -1; });
  objects_.erase(dead, objects_.end());
}

void Engine::ReportAssetError(const std::string& msg) {
  lastError_ = msg;
  // Stays set until ClearFatalError or Reset.
  fatal_ = true;
  LogError(msg);
}

void Engine::Reset() {
  std::vector<GameObject*> all = roots_;
  for (GameObject* r : all)
    if (r->sceneId_ != -1) DestroyNow(r);
  for (auto& [path, obj] : resources_)
    if (obj && obj->sceneId_ != -1) DestroyNow(obj);
  resources_.clear();
  for (EngineService* s : services_) s->OnSceneUnloaded();
  FlushDestroys();
  objects_.clear();
  MarkStructureChanged();
  roots_.clear();
  // Cleared after the teardown, since hooks called during it may have queued more.
  pendingDestroys_.clear();
  pendingComponentDestroys_.clear();
  pendingScene_.clear();
  pendingAsync_.reset();
  Sequences().StopAll();
  Delayed().Clear();
  Time() = FrameTime{};
  fixedAccumulator_ = 0;
  sceneName_.clear();
  lastError_.clear();
  fatal_ = false;
  // The hooks go too, so a host has to set them after Reset or StartRun.
  renderHook_ = nullptr;
  inputHook_ = nullptr;
  sceneLiveHook_ = nullptr;
}

void Engine::StartRun() {
  Reset();
  // Comes second, so statics changed by OnDisable or OnDestroy during Reset are put back as well.
  ResetRunState();  // the input state registers its own reset there
}

}  // namespace pf
