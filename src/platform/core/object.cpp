#include "platform/core/object.h"

namespace pf {

// Never destroyed: objects may outlive static destruction order. No object is made
// before main(), so plain start-up initialisation is early enough.
HandleTable* HandleTable::instance_ = new HandleTable;

void HandleTable::Register(Object* o, uint32_t& index, uint32_t& gen) {
  index = slots_.Acquire();
  slots_[index] = o;
  gen = slots_.Generation(index);
}

void HandleTable::Unregister(uint32_t index) {
  slots_[index] = nullptr;
  slots_.Release(index);
}

Object::Object() { HandleTable::Get().Register(this, handleIndex_, handleGen_); }
Object::Object(const Object&) : Object() {}
Object::~Object() { HandleTable::Get().Unregister(handleIndex_); }

}  // namespace pf
