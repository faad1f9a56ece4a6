// Scene and template assets: JSON files describing object trees.
//
//   { "objects": [ OBJECT, ... ] }            a scene (assets/scenes/NAME.json)
//   { "include": "scenes/B.json", "objects": [ ... ] }
//                                             a scene made of scene B's objects, then its own
//   OBJECT                                    a template (assets/prefabs/PATH.json) or an included file
//   OBJECT = { "name", "tag", "layer" (number or name), "active", "position" [x,y(,z)],
//              "rotation" (degrees), "scale" (number or [x,y(,z)]),
//              "include": "levels/level_001.json" (that file's object, then the keys here override),
//              "deferred": true (with "include", "name" and "active": false: the file is built the
//                first time the object is switched on, so a hidden layout costs nothing to load),
//              "set": [ { "object": "A/B", "component": "Name", "field": F, "value": V } ]
//                (with "include": one field of a component in the included file, changed before
//                 it is built; "object" is a path of names below the included root, "" the root),
//              "components": [ { "type": "Name", "enabled": bool, FIELD: VALUE, ... } ],
//                (a component with a designer field named "type" is written { "component": "Name", "type": 2 })
//              "children": [ OBJECT, ... ] }
//
// Object references in fields are paths: "/Root/Child" from the scene's roots,
// "A/B" from the root of the file the reference is written in ("." is that root),
// "~" the object holding the component and "~/A" below it, "@Path" a template
// loaded from assets/prefabs. Anything unknown or malformed fails the load with
// the file and the JSON path; nothing is half-applied to a live scene.
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>
#include <unordered_map>

#include "platform/core/engine.h"
#include "platform/core/json_reader.h"
#include "platform/core/layers.h"
#include "platform/core/log.h"

namespace pf {

using nlohmann::json;

namespace {

Var ToVar(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return Var();
    case json::value_t::boolean: return Var(j.get<bool>());
    case json::value_t::number_integer: return Var(j.get<int64_t>());
    case json::value_t::number_unsigned: return Var(static_cast<int64_t>(j.get<uint64_t>()));
    case json::value_t::number_float: return Var(j.get<double>());
    case json::value_t::string: return Var(j.get<std::string>());
    case json::value_t::array: {
      Var a = Var::MakeArray();
      for (auto& x : j) a.push_back(ToVar(x));
      return a;
    }
    case json::value_t::object: {
      Var o = Var::MakeObject();
      for (auto& [k, v] : j.items()) o.Set(k, ToVar(v));
      return o;
    }
    default: return Var();
  }
}

// Deeper than any asset needs, shallow enough that building the tree cannot run out of stack.
constexpr int kMaxDepth = 256;

// Refuses a document nested deeper than kMaxDepth, naming the JSON path where it goes too deep.
// Iterative: the check itself must not recurse on what it is checking.
bool CheckDepth(const json& doc, std::string& where) {
  // Paths are made only for a document that is too deep.
  std::vector<std::pair<const json*, int>> quick{{&doc, 1}};
  bool deep = false;
  while (!quick.empty() && !deep) {
    auto [j, depth] = quick.back();
    quick.pop_back();
    if (!j->is_structured()) continue;
    if (depth > kMaxDepth) deep = true;
    for (const json& v : *j)
      if (v.is_structured()) quick.push_back({&v, depth + 1});
  }
  if (!deep) return true;
  struct Item {
    const json* j;
    int depth;
    std::string path;
  };
  std::vector<Item> stack{{&doc, 1, ""}};
  while (!stack.empty()) {
    Item it = std::move(stack.back());
    stack.pop_back();
    if (!it.j->is_structured()) continue;
    if (it.depth > kMaxDepth) {
      where = it.path.empty() ? "/" : it.path;
      return false;
    }
    if (it.j->is_array()) {
      for (size_t i = 0; i < it.j->size(); ++i)
        if ((*it.j)[i].is_structured()) stack.push_back({&(*it.j)[i], it.depth + 1, it.path + "/" + std::to_string(i)});
    } else {
      for (auto& [k, v] : it.j->items())
        if (v.is_structured()) stack.push_back({&v, it.depth + 1, it.path + "/" + k});
    }
  }
  return true;
}

// Parsed documents by file, kept with the size and a 64-bit hash of the text they came from
// (not the text: a megabyte and a half of the peak): a scene loaded again (retry, next level,
// a rewind) reads its files but parses only what changed. Only documents that parsed and
// passed the depth check are kept; `tooDeepAt` names where one is nested too deep.
std::shared_ptr<const json> ParsedCached(const std::string& file, const std::string& text, std::string& tooDeepAt) {
  struct Kept {
    size_t size;
    size_t hash;
    std::shared_ptr<const json> doc;
  };
  static auto* cache = new std::unordered_map<std::string, Kept>;
  tooDeepAt.clear();
  const size_t hash = std::hash<std::string_view>()(text);
  auto it = cache->find(file);
  if (it != cache->end() && it->second.size == text.size() && it->second.hash == hash) return it->second.doc;
  auto doc = std::make_shared<json>();
  if (!ReadJsonQuickly(text, *doc)) *doc = json::parse(text, nullptr, false);  // says what is wrong
  if (doc->is_discarded() || !CheckDepth(*doc, tooDeepAt)) return doc;
  (*cache)[file] = {text.size(), hash, doc};
  return doc;
}

// One read into a string of the file's size (a stream copy of a scene cost more than a
// fifth of its parse).
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  if (!f) return false;
  const std::streamoff size = f.tellg();
  if (size < 0) return false;
  out.resize(static_cast<size_t>(size));
  f.seekg(0);
  if (size > 0) f.read(out.data(), size);
  // A file that shrank meanwhile is read to its end.
  out.resize(static_cast<size_t>(size > 0 ? f.gcount() : 0));
  return !f.bad();
}

std::vector<SceneCheck>& SceneChecks() {
  static auto* checks = new std::vector<SceneCheck>;
  return *checks;
}

struct Builder {
  Engine& engine = Engine::Get();
  int sceneId = 0;
  bool isTemplate = false;
  std::string assetDir;
  std::vector<GameObject*> sceneRoots;  // for "/" paths
  struct Deferred {
    std::function<bool(std::string&)> fn;
    std::string where;
  };
  std::vector<Deferred> deferred;
  std::string error;
  int includeDepth = 0;
  int objectDepth = 0;
  std::vector<GameObject*> created;  // every root made, finished or not
  // Field values an include's "set" puts in place, by the component's node in the included
  // document; only while that include builds.
  using Overrides = std::unordered_map<const json*, std::map<std::string, const json*>>;
  Overrides overrides;

  bool Fail(const std::string& file, const std::string& path, const std::string& msg) {
    if (error.empty()) error = file + ": " + (path.empty() ? "/" : path) + ": " + msg;
    return false;
  }

  GameObject* ResolveFrom(GameObject* docRoot, const std::vector<GameObject*>* docRoots, GameObject* self,
                          const std::string& path) {
    if (path.empty()) return nullptr;
    if (path[0] == '@') return engine.LoadResource(path.substr(1));
    auto below = [](GameObject* from, const std::string& rest) -> GameObject* {
      return rest.empty() ? from : from->transform().Find(rest);
    };
    if (path == "~" || path.rfind("~/", 0) == 0) return self ? below(self, path.size() > 2 ? path.substr(2) : "") : nullptr;
    if (path == ".") return docRoot;
    auto fromList = [&](const std::vector<GameObject*>& list, const std::string& p) -> GameObject* {
      size_t slash = p.find('/');
      std::string first = p.substr(0, slash);
      for (GameObject* r : list) {
        if (r->name != first) continue;
        if (slash == std::string::npos) return r;
        if (GameObject* g = r->transform().Find(p.substr(slash + 1))) return g;
      }
      return nullptr;
    };
    if (path[0] == '/') {
      std::string p = path.substr(1);
      if (GameObject* g = fromList(sceneRoots, p)) return g;
      return fromList(engine.Roots(), p);  // objects kept across loads
    }
    if (docRoot) return docRoot->transform().Find(path);
    if (docRoots) return fromList(*docRoots, path);
    return nullptr;
  }

  // Builds one object (and its subtree) from `node`, written in `file` at `jpath`.
  // `docRoot` is the root object of the file the node comes from (null for scene roots).
  GameObject* BuildObject(const json& nodeIn, const std::string& file, const std::string& jpath, GameObject* parent,
                          GameObject* docRoot, const std::vector<GameObject*>* docRoots) {
    if (!nodeIn.is_object()) { Fail(file, jpath, "an object must be a JSON object"); return nullptr; }
    // Includes stack their trees: bound the whole object tree, not only each file.
    struct DepthGuard {
      int& d;
      ~DepthGuard() { --d; }
    } guard{++objectDepth};
    if (objectDepth > kMaxDepth) {
      Fail(file, jpath, "objects nested deeper than " + std::to_string(kMaxDepth) + " levels");
      return nullptr;
    }
    GameObject* obj = engine.CreateDetached(nodeIn.value("name", std::string("GameObject")), sceneId, isTemplate);
    if (parent) obj->transform().SetParentDetached(parent);
    else created.push_back(obj);  // so a failed load can take it down again
    if (nodeIn.contains("deferred")) {
      if (!nodeIn["deferred"].is_boolean()) { Fail(file, jpath + "/deferred", "expected a bool"); return nullptr; }
      if (!nodeIn.contains("include")) { Fail(file, jpath + "/deferred", "\"deferred\" needs an \"include\""); return nullptr; }
      if (nodeIn["deferred"].get<bool>() && !isTemplate && nodeIn.value("active", true) == false) {
        if (!nodeIn.contains("name") || nodeIn.contains("components") || nodeIn.contains("children")) {
          Fail(file, jpath, "a deferred include needs a \"name\" and takes no components or children");
          return nullptr;
        }
        if (!ApplyNode(obj, nodeIn, file, jpath, docRoot, docRoots)) return nullptr;
        DeferInclude(obj, nodeIn, file, jpath);
        return obj;
      }
    }
    // An included file builds first, with its own root for relative references.
    if (nodeIn.contains("include") && !BuildInclude(obj, nodeIn, file, jpath)) return nullptr;
    if (!ApplyNode(obj, nodeIn, file, jpath, docRoot, docRoots)) return nullptr;
    return obj;
  }

  bool BuildInclude(GameObject* obj, const json& nodeIn, const std::string& file, const std::string& jpath) {
    std::shared_ptr<const json> inner;
    std::string incFile;
    if (!ReadInclude(nodeIn["include"], file, jpath + "/include", inner, incFile)) return false;
    // "set" values stand in for the fields they name while this include builds: the cached
    // document serves every include of the file, unchanged and uncopied.
    Overrides sets;
    if (nodeIn.contains("set") && !FindSets(*inner, nodeIn["set"], file, jpath + "/set", incFile, sets)) return false;
    std::swap(overrides, sets);
    const bool ok = ApplyNode(obj, *inner, incFile, "", obj, nullptr);
    std::swap(overrides, sets);
    if (!ok) return false;
    --includeDepth;
    return true;
  }

  // The placeholder stands in the scene with its name and place; the file is read, parsed and
  // built the first time the placeholder is switched on. Its references resolve then, against
  // the live scene.
  void DeferInclude(GameObject* obj, const json& nodeIn, const std::string& file, const std::string& jpath) {
    auto node = std::make_shared<const json>(nodeIn);
    int sid = sceneId, incDepth = includeDepth, objDepth = objectDepth;
    std::string dir = assetDir;
    obj->SetDeferredBuild([obj, node, file, jpath, sid, incDepth, objDepth, dir](std::string& err) {
      Builder b;
      b.sceneId = sid;
      b.assetDir = dir;
      b.includeDepth = incDepth;
      b.objectDepth = objDepth;
      size_t comps = obj->components().size();
      size_t kids = obj->transform().children().size();
      size_t objects = b.engine.ObjectCount();
      bool ok = b.BuildInclude(obj, *node, file, jpath) && b.ApplyNode(obj, *node, file, jpath, nullptr, nullptr) &&
                b.Finish();
      std::vector<GameObject*> built{obj};
      for (const SceneCheck& check : SceneChecks()) {
        std::string why;
        if (ok && !check(built, why)) {
          b.error = file + ": " + why;
          ok = false;
        }
      }
      if (!ok) {
        err = b.error.empty() ? file + ": " + jpath + ": build failed" : b.error;
        b.DestroyBuilt(b.created);
        b.engine.DropBuiltSince(obj, comps, kids);
        return false;
      }
      std::vector<GameObject*> fresh(obj->transform().children().begin() + static_cast<long>(kids),
                                     obj->transform().children().end());
      b.engine.PlaceBuiltAfter(obj, objects);
      if (!fresh.empty()) b.engine.GoLive(fresh);
      b.engine.MarkStructureChanged();
      return true;
    });
  }

  // Reads and parses the file an "include" names (a path inside the asset folder). Counts one
  // level of nesting; the caller gives it back once the file is built.
  bool ReadInclude(const json& value, const std::string& file, const std::string& jpath,
                   std::shared_ptr<const json>& inner, std::string& incFile) {
    if (!value.is_string()) return Fail(file, jpath, "expected a file path");
    std::string inc = value.get<std::string>();
    if (inc.find("..") != std::string::npos || (!inc.empty() && inc[0] == '/'))
      return Fail(file, jpath, "include paths stay inside the asset folder");
    if (++includeDepth > 8) return Fail(file, jpath, "includes nested too deeply");
    incFile = assetDir + "/" + inc;
    std::string text;
    if (!ReadFile(incFile, text)) return Fail(file, jpath, "cannot read " + incFile);
    std::string deep;
    inner = ParsedCached(incFile, text, deep);
    if (inner->is_discarded()) return Fail(incFile, "", "malformed JSON");
    if (!deep.empty()) return Fail(incFile, deep, "nested deeper than " + std::to_string(kMaxDepth) + " levels");
    return true;
  }

  // Finds the fields an include's "set" list changes in the included document, so one prefab
  // serves scenes that differ in a reference or a value. Only objects written in that file are
  // reachable (not those it includes in turn); a value is read as if written there.
  bool FindSets(const json& inner, const json& sets, const std::string& file, const std::string& jpath,
                const std::string& incFile, Overrides& found) {
    if (!sets.is_array()) return Fail(file, jpath, "expected an array");
    for (size_t i = 0; i < sets.size(); ++i) {
      const json& s = sets[i];
      std::string spath = jpath + "/" + std::to_string(i);
      if (!s.is_object()) return Fail(file, spath, "expected an object");
      for (auto& [k, v] : s.items())
        if (k != "object" && k != "component" && k != "field" && k != "value" && k != "comment")
          return Fail(file, spath + "/" + k, "unknown key \"" + k + "\"");
      auto isString = [&s](const char* k) { return s.contains(k) && s[k].is_string(); };
      if (!isString("component") || !isString("field") || !s.contains("value") || (s.contains("object") && !isString("object")))
        return Fail(file, spath, "a set needs \"component\" and \"field\" names and a \"value\"");
      std::string objectPath = s.value("object", std::string());
      const json* target = &inner;
      for (size_t pos = 0; pos < objectPath.size();) {
        size_t slash = objectPath.find('/', pos);
        if (slash == std::string::npos) slash = objectPath.size();
        std::string part = objectPath.substr(pos, slash - pos);
        pos = slash + 1;
        const json* next = nullptr;
        if (target->is_object() && target->contains("children") && (*target)["children"].is_array())
          for (const json& c : (*target)["children"])
            if (c.is_object() && c.contains("name") && c["name"] == part) { next = &c; break; }
        if (!next) return Fail(file, spath + "/object", "no object \"" + objectPath + "\" in " + incFile);
        target = next;
      }
      std::string type = s["component"].get<std::string>();
      const json* comp = nullptr;
      const char* typeKey = "type";
      if (target->is_object() && target->contains("components") && (*target)["components"].is_array())
        for (const json& c : (*target)["components"]) {
          if (!c.is_object()) continue;
          const char* key = c.contains("component") ? "component" : "type";
          if (c.contains(key) && c[key] == type) { comp = &c; typeKey = key; break; }
        }
      if (!comp)
        return Fail(file, spath + "/component", "no " + type + " on \"" + objectPath + "\" in " + incFile);
      std::string field = s["field"].get<std::string>();
      if (field == typeKey) return Fail(file, spath + "/field", "a set cannot change a component's type");
      found[comp][field] = &s["value"];  // a later set of the same field wins
    }
    return true;
  }

  // A scene document: the scene it includes first (its objects join this scene as roots), then
  // its own objects.
  bool BuildSceneDoc(const json& doc, const std::string& file) {
    for (auto& [k, v] : doc.items())
      if (k != "objects" && k != "comment" && k != "include") return Fail(file, "/" + k, "unknown key \"" + k + "\"");
    const json& objs = doc["objects"];
    if (!objs.is_array()) return Fail(file, "/objects", "expected an array");
    if (doc.contains("include")) {
      std::shared_ptr<const json> inner;
      std::string incFile;
      if (!ReadInclude(doc["include"], file, "/include", inner, incFile)) return false;
      if (!inner->is_object() || !inner->contains("objects"))
        return Fail(file, "/include", incFile + " is not a scene (it has no \"objects\")");
      if (!BuildSceneDoc(*inner, incFile)) return false;
      --includeDepth;
    }
    for (size_t i = 0; i < objs.size(); ++i) {
      GameObject* g = BuildObject(objs[i], file, "/objects/" + std::to_string(i), nullptr, nullptr, &sceneRoots);
      if (!g) return false;
      sceneRoots.push_back(g);
    }
    return true;
  }

  bool ApplyNode(GameObject* obj, const json& node, const std::string& file, const std::string& jpath,
                 GameObject* docRoot, const std::vector<GameObject*>* docRoots) {
    if (!node.is_object()) return Fail(file, jpath, "an object must be a JSON object");
    // One pass over the keys: the object's fields by name, anything else refused.
    const json *name = nullptr, *tag = nullptr, *layerJ = nullptr, *active = nullptr, *position = nullptr,
               *rotation = nullptr, *scale = nullptr, *components = nullptr, *children = nullptr;
    bool hasInclude = false, hasSet = false;
    for (auto& [k, v] : node.items()) {
      const std::string& key = k;
      if (key == "name") name = &v;
      else if (key == "tag") tag = &v;
      else if (key == "layer") layerJ = &v;
      else if (key == "active") active = &v;
      else if (key == "position") position = &v;
      else if (key == "rotation") rotation = &v;
      else if (key == "scale") scale = &v;
      else if (key == "components") components = &v;
      else if (key == "children") children = &v;
      else if (key == "include") hasInclude = true;
      else if (key == "set") hasSet = true;
      else if (key != "comment" && key != "deferred") return Fail(file, jpath + "/" + key, "unknown key \"" + key + "\"");
    }
    if (hasSet && !hasInclude)
      return Fail(file, jpath + "/set", "\"set\" changes an included file: it needs an \"include\"");
    try {
      if (name) {
        if (!name->is_string()) return Fail(file, jpath + "/name", "expected a string");
        obj->name = name->get<std::string>();
      }
      if (tag) {
        if (!tag->is_string()) return Fail(file, jpath + "/tag", "expected a string");
        obj->tag = tag->get<std::string>();
      }
      if (layerJ) {
        const json& l = *layerJ;
        int layer = l.is_string() ? LayerByName(l.get<std::string>()) : (l.is_number_integer() ? l.get<int>() : -1);
        if (layer < 0 || layer > 15) return Fail(file, jpath + "/layer", "unknown layer " + l.dump());
        obj->SetLayerDetached(layer);
      }
      if (active) {
        if (!active->is_boolean()) return Fail(file, jpath + "/active", "expected a bool");
        obj->SetActiveDetached(active->get<bool>());
      }
      FieldContext dummy;
      std::string err;
      if (position) {
        Vec3 p;
        if (!FieldTraits<Vec3>::Set(p, ToVar(*position), dummy, err)) return Fail(file, jpath + "/position", err);
        obj->transform().SetLocalPosition(p);
      }
      if (rotation) {
        if (!rotation->is_number()) return Fail(file, jpath + "/rotation", "expected degrees");
        obj->transform().SetLocalRotation(rotation->get<float>());
      }
      if (scale) {
        const json& s = *scale;
        Vec3 sc{1, 1, 1};
        if (s.is_number()) {
          float f = s.get<float>();
          sc = {f, f, f};
        } else if (s.is_array() && s.size() == 2) {
          Vec2 v;
          if (!FieldTraits<Vec2>::Set(v, ToVar(s), dummy, err)) return Fail(file, jpath + "/scale", err);
          sc = {v.x, v.y, 1};
        } else if (!FieldTraits<Vec3>::Set(sc, ToVar(s), dummy, err)) {
          return Fail(file, jpath + "/scale", err);
        }
        obj->transform().SetLocalScale(sc);
      }
      if (components) {
        const json& comps = *components;
        if (!comps.is_array()) return Fail(file, jpath + "/components", "expected an array");
        for (size_t i = 0; i < comps.size(); ++i) {
          std::string cpath = jpath + "/components/" + std::to_string(i);
          if (!BuildComponent(obj, comps[i], file, cpath, docRoot, docRoots)) return false;
        }
      }
      if (children) {
        const json& kids = *children;
        if (!kids.is_array()) return Fail(file, jpath + "/children", "expected an array");
        for (size_t i = 0; i < kids.size(); ++i) {
          if (!BuildObject(kids[i], file, jpath + "/children/" + std::to_string(i), obj, docRoot, docRoots))
            return false;
        }
      }
    } catch (const std::exception& e) {
      return Fail(file, jpath, std::string("bad value: ") + e.what());
    }
    return true;
  }

  bool BuildComponent(GameObject* obj, const json& node, const std::string& file, const std::string& cpath,
                      GameObject* docRoot, const std::vector<GameObject*>* docRoots) {
    // "component" names the type when the component has a designer field called "type".
    const char* typeKey = node.is_object() && node.contains("component") ? "component" : "type";
    if (!node.is_object() || !node.contains(typeKey) || !node[typeKey].is_string())
      return Fail(file, cpath, "a component needs a \"type\"");
    std::string type = node[typeKey].get<std::string>();
    const TypeInfo* info = Registry::Get().Find(type);
    if (!info || !info->create) return Fail(file, cpath + "/type", "unknown component type \"" + type + "\"");
    Component* c = obj->AddComponentDetached(info);
    FieldContext ctx;
    ctx.file = file;
    ctx.resolve = [this, docRoot, docRoots, obj](const std::string& p) { return ResolveFrom(docRoot, docRoots, obj, p); };
    // The component's fields in key order (as the document keeps them), with the include's
    // sets in place of or beside them.
    std::vector<std::pair<const std::string*, const json*>> fields;
    for (auto& [key, value] : node.items()) fields.push_back({&key, &value});
    if (auto o = overrides.find(&node); o != overrides.end()) {
      for (auto& [key, value] : o->second) {
        auto at = std::lower_bound(fields.begin(), fields.end(), key,
                                   [](const auto& f, const std::string& k) { return *f.first < k; });
        if (at != fields.end() && *at->first == key) at->second = value;
        else fields.insert(at, {&key, value});
      }
    }
    for (auto& [keyPtr, valuePtr] : fields) {
      const std::string& key = *keyPtr;
      const json& value = *valuePtr;
      if (key == typeKey || key == "comment") continue;
      std::string fpath = cpath + "/" + key;
      if (key == "enabled") {
        if (!value.is_boolean()) return Fail(file, fpath, "expected a bool");
        c->SetEnabledDetached(value.get<bool>());
        continue;
      }
      const FieldInfo* f = info->FindField(key);
      if (!f) return Fail(file, fpath, "unknown field \"" + key + "\" of " + type);
      ctx.jsonPath = fpath;
      ctx.defer = [this, &ctx, file](std::function<bool(std::string&)> fn) {
        deferred.push_back({std::move(fn), file + ": " + ctx.jsonPath});
      };
      std::string err;
      if (!f->set(*c, ToVar(value), ctx, err)) return Fail(file, ctx.jsonPath, err);
    }
    if (info->validate) {
      std::string err;
      if (!info->validate(*c, err)) return Fail(file, cpath, type + ": " + err);
    }
    return true;
  }

  bool Finish() {
    for (auto& d : deferred) {
      std::string err;
      if (!d.fn(err)) {
        if (error.empty()) error = d.where + ": " + err;
        return false;
      }
    }
    return true;
  }

  void DestroyBuilt(std::vector<GameObject*>& roots) {
    for (GameObject* r : roots) engine.DestroyDetachedTree(r);
    roots.clear();
  }
};

}  // namespace


void RegisterSceneCheck(SceneCheck check) { SceneChecks().push_back(std::move(check)); }

bool BuildObjectsFromJson(const std::string& text, const std::string& file, int sceneId, bool isTemplate,
                          std::vector<GameObject*>& roots, std::string& err) {
  std::string deep;
  std::shared_ptr<const json> parsed = ParsedCached(file, text, deep);
  const json& doc = *parsed;
  if (doc.is_discarded()) {
    err = file + ": malformed JSON";
    try {
      json again = json::parse(text);
      (void)again;
    } catch (const json::exception& e) {  // also number overflow (out_of_range), not only parse errors
      err = file + ": malformed JSON: " + e.what();
    }
    return false;
  }
  if (!deep.empty()) {
    err = file + ": " + deep + ": nested deeper than " + std::to_string(kMaxDepth) + " levels";
    return false;
  }
  Builder b;
  b.sceneId = sceneId;
  b.isTemplate = isTemplate;
  b.assetDir = Engine::Get().AssetDir();
  bool ok = true;
  if (doc.is_object() && doc.contains("objects")) {
    ok = b.BuildSceneDoc(doc, file);
  } else {
    // A single object: its own root anchors relative references.
    GameObject* g = b.engine.CreateDetached("GameObject", sceneId, isTemplate);
    b.sceneRoots.push_back(g);
    b.created.push_back(g);
    ok = b.ApplyNode(g, doc, file, "", g, nullptr);
  }
  ok = ok && b.Finish();
  if (ok && !isTemplate) {
    for (const SceneCheck& check : SceneChecks()) {
      std::string why;
      if (!check(b.sceneRoots, why)) {
        b.error = file + ": " + why;
        ok = false;
        break;
      }
    }
  }
  if (!ok) {
    err = b.error.empty() ? file + ": load failed" : b.error;
    b.DestroyBuilt(b.created);
    return false;
  }
  roots = b.sceneRoots;
  return true;
}

bool Engine::BuildScene(const std::string& name, int sceneId, std::vector<GameObject*>& roots) {
  for (char ch : name) {
    bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-';
    if (!ok) {
      lastError_ = "scene name \"" + name + "\" is not a plain name";
      return false;
    }
  }
  std::string file = assetDir_ + "/scenes/" + name + ".json";
  std::string text;
  if (!ReadFile(file, text)) {
    lastError_ = "scene \"" + name + "\" not found (" + file + ")";
    return false;
  }
  std::string err;
  if (!BuildObjectsFromJson(text, file, sceneId, false, roots, err)) {
    lastError_ = err;
    return false;
  }
  return true;
}

GameObject* Engine::LoadResource(const std::string& path) {
  auto it = resources_.find(path);
  if (it != resources_.end()) return it->second;
  if (path.find("..") != std::string::npos || path.empty() || path[0] == '/') {
    LogError("resource path \"" + path + "\" refused");
    return nullptr;
  }
  std::string file = assetDir_ + "/prefabs/" + path + ".json";
  std::string text;
  if (!ReadFile(file, text)) {
    LogError("resource \"" + path + "\" not found (" + file + ")");
    resources_[path] = nullptr;
    return nullptr;
  }
  std::vector<GameObject*> roots;
  std::string err;
  if (!BuildObjectsFromJson(text, file, kTemplateScene, true, roots, err) || roots.size() != 1) {
    ReportAssetError(err.empty() ? file + ": a template holds exactly one object" : err);
    resources_[path] = nullptr;
    return nullptr;
  }
  resources_[path] = roots[0];
  return roots[0];
}

}  // namespace pf
