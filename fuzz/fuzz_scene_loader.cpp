// Fuzz target: the scene and level loader on any text, with every game component registered.
// It must refuse bad input with a message and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (pf::SetLogToStderr(false), true);
  (void)quiet;
  pf::ClearLogHistory();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<pf::GameObject*> roots;
  std::string err;
  bool ok = pf::BuildObjectsFromJson(text, "fuzz.json", 99, false, roots, err);
  if (!ok && (err.empty() || !roots.empty())) std::abort();
  pf::Engine::Get().Reset();
  return 0;
}
