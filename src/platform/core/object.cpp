#include "platform/core/object.h"

namespace pf {

// Never destroyed: objects may outlive static destruction order. No object is made
// before main(), so plain start-up initialisation is early enough.
HandleTable* HandleTable::instance_ = new HandleTable;

void HandleTable::Register(Object* o, uint32_t& index, uint32_t& gen) {
  if (free_.empty()) {
    slots_.push_back({});
    index = static_cast<uint32_t>(slots_.size() - 1);
  } else {
    index = free_.back();
    free_.pop_back();
  }
  slots_[index].ptr = o;
  gen = slots_[index].gen;
}

void HandleTable::Unregister(uint32_t index) {
  Slot& s = slots_[index];
  s.ptr = nullptr;
  if (++s.gen == 0) s.gen = 1;  // generation 0 means null
  free_.push_back(index);
}

Object::Object() { HandleTable::Get().Register(this, handleIndex_, handleGen_); }
Object::Object(const Object&) : Object() {}
Object::~Object() { HandleTable::Get().Unregister(handleIndex_); }

}  // namespace pf
