#pragma once
// The reward entry point the welcome gift and the delayed social reward call. It pays nothing:
// those rewards are credited by their own pages through the wallet.
#include "ads/AdManager.h"
#include "platform/core/engine.h"

class CallbacksController : public pf::Component {
 public:
  static CallbacksController* instance;

  void Awake() override;
  void OnDestroy() override;
  void AddCoins(int coins, AdManager::RewardDescType rewardDescType, AdManager::RewardType rewardType);
  void AddCoins(int coins);
};
