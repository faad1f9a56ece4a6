#pragma once
// Shared by the interface components' designer values.
#include <initializer_list>
#include <string>

#include "platform/core/var.h"

namespace pf {

// False with `err` when the object has a key outside `keys` ("comment" is always allowed).
bool CheckFieldKeys(const Var& v, std::initializer_list<const char*> keys, std::string& err);

}  // namespace pf
