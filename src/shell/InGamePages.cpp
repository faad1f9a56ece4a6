/*
 * Holds the one installed page handler, or null, for Current to hand out.
 */
#include "shell/InGamePages.h"

#include "platform/core/run_state.h"

namespace {
InGamePages* current = nullptr;
pf::RunStatic r1(current);
}  // namespace

int InGamePages::StartPageIndex = 0;
static pf::RunStatic s1("UIHandlerBase.StartPageIndex", InGamePages::StartPageIndex);

InGamePages* InGamePages::Current() { return current; }
void InGamePages::Install(InGamePages* pages) { current = pages; }
void InGamePages::Uninstall(InGamePages* pages) {
  // A handler that leaves after another has installed itself must not clear the newer one.
  if (current == pages) current = nullptr;
}
