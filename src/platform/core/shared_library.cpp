/*
 * Takes the first library name that dlopen accepts, then fills the bound pointers in order,
 * succeeding only if no symbol is missing.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

#include "platform/core/log.h"

namespace pf {

SharedLibrary::SharedLibrary(std::vector<std::string> names, std::string what)
    : names_(std::move(names)), what_(std::move(what)) {}

// Never closed: a library's threads or atexit handlers may outlive any owner.
SharedLibrary::~SharedLibrary() = default;

bool SharedLibrary::Load() {
  // A failed Open still uses up the one run, so later calls return false without retrying.
  std::call_once(once_, [this] { Open(); });
  return ok_;
}

void SharedLibrary::Open() {
  std::string tried;
  for (const std::string& name : names_) {
    // RTLD_NOW makes unresolved symbols fail here, while the next name can still be tried.
    handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) break;
    const char* e = dlerror();
    tried += (tried.empty() ? "" : "; ") + std::string(e ? e : name);
  }
  if (!handle_) {
    error_ = tried;
    LogError(what_ + " unavailable: cannot load " + names_.front() + " (" + tried + ")");
    return;
  }
  for (const BindSlot& b : binds_) {
    dlerror();
    void* p = dlsym(handle_, b.symbol);
    if (!p) {
      // Slots filled earlier in the loop keep their addresses, so only Load's result tells whether
      // the pointers are complete.
      error_ = std::string("symbol ") + b.symbol + " missing";
      LogError(what_ + " unavailable: " + names_.front() + " has no " + b.symbol);
      return;
    }
    *b.slot = p;
  }
  ok_ = true;
}

}  // namespace pf
