#pragma once
// economy: the coin-earning and spending pages: store, fish upgrades, chests, daily, gift,
// welcome and special rewards, offline earnings.
//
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
