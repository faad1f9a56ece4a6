#include "economy/CallbacksController.h"

CallbacksController* CallbacksController::instance = nullptr;

PF_REGISTER_COMPONENT(CallbacksController) {}

void CallbacksController::Awake() { instance = this; }

void CallbacksController::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CallbacksController::AddCoins(int, AdManager::RewardDescType, AdManager::RewardType) {}

void CallbacksController::AddCoins(int) {}
