#pragma once
// Generational handles. Every scene object and component registers in one
// handle table; a Ref<T> keeps (slot, generation) and tests false once its
// target has been destroyed, so "if the text still exists" is a real check.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/slot_pool.h"

namespace pf {

class Object {
 public:
  Object();
  // A copy is a new object with its own handle (deep copies rely on this).
  Object(const Object&);
  Object& operator=(const Object&) { return *this; }
  virtual ~Object();

  uint32_t handleIndex() const { return handleIndex_; }
  uint32_t handleGeneration() const { return handleGen_; }

 private:
  uint32_t handleIndex_ = 0;
  uint32_t handleGen_ = 0;
};

class HandleTable {
 public:
  // Looked up on every Ref access: a plain pointer, no function-local static guard.
  static HandleTable& Get() { return *instance_; }
  void Register(Object* o, uint32_t& index, uint32_t& gen);
  void Unregister(uint32_t index);
  Object* Lookup(uint32_t index, uint32_t gen) const {
    Object* const* p = slots_.Find(index, gen);
    return p ? *p : nullptr;
  }

 private:
  SlotPool<Object*> slots_;
  static HandleTable* instance_;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {  // NOLINT: implicit by design, like a pointer
    if (p) {
      index_ = p->handleIndex();
      gen_ = p->handleGeneration();
    }
  }
  template <class U>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  T* get() const {
    if (gen_ == 0) return nullptr;
    return static_cast<T*>(HandleTable::Get().Lookup(index_, gen_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return index_ == o.index_ && gen_ == o.gen_; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { index_ = gen_ = 0; }
  bool IsSet() const { return gen_ != 0; }  // was ever assigned, alive or not

 private:
  uint32_t index_ = 0;
  uint32_t gen_ = 0;  // 0: null
};

}  // namespace pf
