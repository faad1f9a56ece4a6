#pragma once
// The free-coins page: every completed reward video pays 500 coins, as often as the player likes.
#include "platform/core/engine.h"

class StoreHandler : public pf::Component {
 public:
  static StoreHandler* Instance;
  static constexpr int kVideoCoins = 500;

  pf::Ref<pf::GameObject> MainObj;

  void Awake() override;
  void OnDestroy() override;

  void Open();
  void RewardBtnClick();
  void BackBtnClick();
  void Close();
};
