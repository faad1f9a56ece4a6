/*
 * Publishes the live component through a static pointer and accepts coin calls without effect.
 */
#include "economy/CallbacksController.h"

#include "platform/core/run_state.h"

CallbacksController* CallbacksController::instance = nullptr;
static pf::RunStatic r1(CallbacksController::instance);

PF_REGISTER_COMPONENT(CallbacksController) {}

void CallbacksController::Awake() { instance = this; }

void CallbacksController::OnDestroy() {
  // A newer object may already have taken the pointer in Awake.
  if (instance == this) instance = nullptr;
}

void CallbacksController::AddCoins(int, AdManager::RewardDescType, AdManager::RewardType) {}

void CallbacksController::AddCoins(int) {}
