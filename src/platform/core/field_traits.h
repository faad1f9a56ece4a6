/*
 * Each specialisation pairs Set, which checks the Var and either writes the field or fills err and
 * returns false, with Get, which builds a Var from the field. Plain values are converted at once,
 * while a Ref queues a lookup through ctx.defer that writes to the field's address later, so the
 * field must not move until that call has run. kHasRefs tells generic code whether a type also
 * offers Remap, which passes held pointers through a map. Vectors take that flag from their
 * element type and forward the work to it.
 */
#pragma once
// How a designer value in an asset becomes a field of a component, and back (for the
// state dump), for every field type the registry accepts. A new field type adds a
// specialisation here (or beside its type, as UiElementSet does).
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/registry.h"
#include "platform/core/types.h"
#include "platform/core/var.h"

namespace pf {

std::string ObjectPathForDump(const GameObject* o);

// The default for the second parameter has to come from an earlier declaration, since most
// specialisations below name one argument. The enum one uses that slot for its enable_if test.
template <class T, class>
struct FieldTraits {
  // The condition depends on T, so it fires only when an unsupported type is really used, not when
  // the template is parsed.
  static_assert(sizeof(T) == 0, "unsupported field type");
};

template <>
struct FieldTraits<int> {
  static constexpr bool kHasRefs = false;
  static bool Set(int& f, const Var& v, FieldContext&, std::string& err) {
    if (!v.IsNumber()) { err = "expected an integer, got " + v.KindName(); return false; }
    // 2.0 is an integer; 2.5, 1e308 or anything beyond 32 bits is not (and casting it is undefined).
    double d = v.AsFloat();
    // The range test is negated so that NaN, which fails both comparisons, is refused before the
    // cast.
    if (!v.IsInt() && (!(d >= -2147483648.0 && d <= 2147483647.0) || d != static_cast<double>(static_cast<int64_t>(d)))) {
      err = "expected a whole number within 32 bits";
      return false;
    }
    int64_t i = v.IsInt() ? v.AsInt() : static_cast<int64_t>(d);
    // Integer Vars skip the test above, so 2147483648 held as an integer is stopped here.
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
    // The limit lies just under the largest float, so the cast cannot overflow; infinities and NaN
    // fail the test too.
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
    // The bounds are tested before the cast, so -1 or 70000 is an error and f keeps its old value.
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
    // Reading into a local array leaves f untouched when an element is refused.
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
    // Two numbers are enough for a Vec3: [3, 4] gives (3, 4, 0), the zero coming from the
    // initialiser above.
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
  // Null clears the reference at once. For a path, true means only that the lookup was queued: the
  // object need not exist yet, and a failed lookup is reported through the queued call's own e,
  // not through err.
  static bool Set(Ref<T>& f, const Var& v, FieldContext& ctx, std::string& err) {
    if (v.IsNull()) { f.reset(); return true; }
    if (!v.IsString()) { err = "expected an object path, got " + v.KindName(); return false; }
    std::string path = v.AsString();
    // The resolver and the path are captured by value, so the queued call does not depend on ctx
    // or v. The slot is a raw pointer, so f itself must still be alive and in place.
    auto resolve = ctx.resolve;
    Ref<T>* slot = &f;
    ctx.defer([slot, path, resolve](std::string& e) {
      GameObject* o = resolve(path);
      if (!o) { e = "no object at \"" + path + "\""; return false; }
      // A GameObject is stored as found; for other types the path names the owner and the type
      // picks the component. The compile-time branch keeps GetComponent from being instantiated
      // for GameObject.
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
    // Empty references are skipped, so map is not called with null here. The downcast is
    // unchecked: whatever map returns for a T must itself be a T.
    if (T* t = f.get()) f = static_cast<T*>(map(t));
  }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static constexpr bool kHasRefs = FieldTraits<T>::kHasRefs;
  static bool Set(std::vector<T>& f, const Var& v, FieldContext& ctx, std::string& err) {
    if (!v.IsArray()) { err = "expected an array, got " + v.KindName(); return false; }
    // Clearing first gives each element a fresh value; resize alone would keep old contents in
    // slots that already existed.
    f.clear();
    f.resize(v.size());  // sized first: deferred references keep element addresses
    std::string base = ctx.jsonPath;
    for (size_t i = 0; i < v.size(); ++i) {
      // Built from the saved base each time, so "items" becomes "items[0]", then "items[1]". A
      // failure returns with the path still at the failing element; only full success restores it.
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
    // Element types without references have no Remap, so this call must not even be compiled for
    // them.
    if constexpr (FieldTraits<T>::kHasRefs)
      for (auto& x : f) FieldTraits<T>::Remap(x, map);
  }
};

}  // namespace pf
