/*
 * Holds the single pointer through which puzzle pieces find the level controller.
 */
#include "puzzle/LevelFlow.h"

#include "platform/core/run_state.h"

namespace {
LevelFlow* current = nullptr;
pf::RunStatic r1(current);
}  // namespace

LevelFlow* LevelFlow::Current() { return current; }
void LevelFlow::Install(LevelFlow* flow) { current = flow; }
void LevelFlow::Uninstall(LevelFlow* flow) {
  // If B was installed after A, uninstalling A leaves B current.
  if (current == flow) current = nullptr;
}
