/*
 * Keeps two process-wide callback lists, filled by the registration constructors: resets, which
 * ResetRunState runs directly, and captures, which CaptureRunState calls to collect the functions
 * that put values back.
 */
#include "platform/core/run_state.h"

#include <vector>

namespace pf {

namespace {
// Built on first use: registrations run from static initialisers in any order.
std::vector<std::function<void()>>& Resets() {
  static auto* resets = new std::vector<std::function<void()>>;
  return *resets;
}
std::vector<std::function<std::function<void()>()>>& Captures() {
  static auto* captures = new std::vector<std::function<std::function<void()>()>>;
  return *captures;
}
}  // namespace

RunStateReset::RunStateReset(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

RunStateCapture::RunStateCapture(std::function<std::function<void()>()> capture) {
  Captures().push_back(std::move(capture));
}

std::function<void()> CaptureRunState() {
  std::vector<std::function<void()>> back;
  back.reserve(Captures().size());
  for (auto& c : Captures()) back.push_back(c());
  // The returned function owns its restorers, so it can run more than once, each time putting back
  // the values held at the capture.
  return [back = std::move(back)] {
    for (auto& b : back) b();
  };
}

void ResetRunState() {
  for (auto& r : Resets()) r();
}

}  // namespace pf
