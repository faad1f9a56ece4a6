#pragma once
// The component registry: every component type, by the game's own name, with its
// designer-set fields and the operations buttons may call. The asset loader, button
// bindings and the state dump all read this one table. A type registers itself from a
// static initialiser in its own .cpp:
//
//   PF_REGISTER_COMPONENT(GameManager) {
//     t.Field("type", &GameManager::type);
//     t.Op("NextLevel", &GameManager::NextLevel);
//   }
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/var.h"

namespace pf {

class Collider2D;
struct Collision2D;
class Component;
class GameObject;
class Object;
class Sequence;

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
  // Whether it overrides a contact hook (OnCollisionEnter2D, OnTriggerEnter2D): contacts
  // are not delivered to the others (a falling pool makes hundreds a step).
  bool hasContactHooks = true;

  const FieldInfo* FindField(const std::string& n) const;
  const OpInfo* FindOp(const std::string& n) const;
};

class Registry {
 public:
  static Registry& Get();
  TypeInfo& Add(const std::string& name, std::type_index t);
  const TypeInfo* Find(const std::string& name);
  const TypeInfo* Find(std::type_index t);
  // Every registered type name, sorted (the binding checks walk them all).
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
struct FieldTraits;  // field_traits.h: one specialisation per supported field type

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
                           static_cast<C&>(c).StartSequence((static_cast<C&>(c).*fn)());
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
    info.hasContactHooks =
        !std::is_same_v<decltype(&T::OnCollisionEnter2D), void (Component::*)(const Collision2D&)> ||
        !std::is_same_v<decltype(&T::OnTriggerEnter2D), void (Component::*)(Collider2D*)>;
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

// Shows a value in the state dump under `name` (statics a run changes use RunStatic,
// run_state.h, which also resets them).
struct StaticRegistration {
  StaticRegistration(const char* name, std::function<Var()> get) { Registry::Get().AddStatic(name, std::move(get)); }
};

}  // namespace pf
