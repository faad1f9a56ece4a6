#include "platform/core/run_state.h"

#include <vector>

namespace pf {

namespace {
// Built on first use: registrations run from static initialisers in any order.
std::vector<std::function<void()>>& Resets() {
  static auto* resets = new std::vector<std::function<void()>>;
  return *resets;
}
}  // namespace

RunStateReset::RunStateReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void ResetRunState() {
  for (auto& r : Resets()) r();
}

}  // namespace pf
