#pragma once
// One direction of a page's elements: which elements, how far and how long they
// travel, and the stagger between them. Designers write it as an object:
//   {"elements": ["Panel/Title", "Panel/Close"], "distance": 500, "time": 0.4,
//    "Delay": 0, "elementsDelay": 0.01, "needFade": true}
#include <vector>

#include "platform/core/engine.h"

struct UiElementSet {
  std::vector<pf::Ref<pf::GameObject>> elements;
  float distance = 500;
  float time = 0.4f;
  float Delay = 0;
  float elementsDelay = 0.01f;
  bool needFade = true;

  // When element k starts moving.
  float DelayOf(size_t k) const { return Delay + elementsDelay * static_cast<float>(k); }
};

namespace pf {

template <>
struct FieldTraits<UiElementSet> {
  static constexpr bool kHasRefs = true;
  static bool Set(UiElementSet& f, const Var& v, FieldContext& ctx, std::string& err) {
    if (!v.IsObject()) { err = "expected an element set object, got " + v.KindName(); return false; }
    UiElementSet s;
    std::string base = ctx.jsonPath;
    for (const auto& [key, val] : v.members()) {
      ctx.jsonPath = base + "." + key;
      bool ok = true;
      if (key == "elements") ok = true;  // read last: deferred references keep the field's address
      else if (key == "distance") ok = FieldTraits<float>::Set(s.distance, val, ctx, err);
      else if (key == "time") ok = FieldTraits<float>::Set(s.time, val, ctx, err);
      else if (key == "Delay") ok = FieldTraits<float>::Set(s.Delay, val, ctx, err);
      else if (key == "elementsDelay") ok = FieldTraits<float>::Set(s.elementsDelay, val, ctx, err);
      else if (key == "needFade") ok = FieldTraits<bool>::Set(s.needFade, val, ctx, err);
      else { err = "unknown element set key \"" + key + "\""; ok = false; }
      if (!ok) return false;
    }
    f.distance = s.distance;
    f.time = s.time;
    f.Delay = s.Delay;
    f.elementsDelay = s.elementsDelay;
    f.needFade = s.needFade;
    f.elements.clear();
    if (const Var* e = v.Find("elements")) {
      ctx.jsonPath = base + ".elements";
      if (!FieldTraits<std::vector<Ref<GameObject>>>::Set(f.elements, *e, ctx, err)) return false;
    }
    ctx.jsonPath = base;
    return true;
  }
  static Var Get(const UiElementSet& f) {
    Var o = Var::MakeObject();
    o.Set("elements", FieldTraits<std::vector<Ref<GameObject>>>::Get(f.elements));
    o.Set("distance", f.distance);
    o.Set("time", f.time);
    o.Set("Delay", f.Delay);
    o.Set("elementsDelay", f.elementsDelay);
    o.Set("needFade", f.needFade);
    return o;
  }
  static void Remap(UiElementSet& f, const std::function<Object*(Object*)>& map) {
    FieldTraits<std::vector<Ref<GameObject>>>::Remap(f.elements, map);
  }
};

}  // namespace pf
